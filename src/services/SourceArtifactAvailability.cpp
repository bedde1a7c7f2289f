#include "SourceArtifactAvailability.h"

#include "FileContents.h"
#include "Sha256.h"

#include <QFileInfo>

SourceArtifactAvailability sourceArtifactAvailability(const SourceArtifact &artifact)
{
    if (artifact.originalPath.isEmpty() || !QFileInfo::exists(artifact.originalPath))
        return SourceArtifactAvailability::missing;
    const Result<QByteArray> contents = readFileContents(artifact.originalPath);
    if (!contents)
        return SourceArtifactAvailability::changed;
    return sha256Hex(*contents) == artifact.sha256 ? SourceArtifactAvailability::current
                                                   : SourceArtifactAvailability::changed;
}
