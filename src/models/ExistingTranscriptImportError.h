#pragma once

#include "models/Error.h"

#include <QString>

// The failures of promoting a caption or text file to a recording's transcript. The never-overwrite save of
// the transcript store raises the last case; the promotion raises the others.
enum class ExistingTranscriptImportError {
    malformedSource,
    unsupportedFormat,
    sourceMissing,
    sourceDoesNotBelongToRecording,
    sourceChanged,
    authoritativeTranscriptExists,
};

// The text of every case but `malformedSource`, whose text needs its detail.
QString describe(ExistingTranscriptImportError error);

// "This file cannot be used as the transcript. " followed by the detail.
Error malformedSourceError(const QString &detail);
