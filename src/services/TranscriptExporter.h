#pragma once

#include "models/Error.h"
#include "models/TranscriptDocument.h"
#include "models/TranscriptExportFormat.h"
#include "services/TranscriptPersonLinks.h"

#include <QString>

struct HTMLReviewContent;

// A document written out as a file for reading outside Quorvane, people's names in place of linked speakers.
class TranscriptExporter {
public:
    explicit TranscriptExporter(TranscriptPersonLinks personLinks) : m_personLinks(std::move(personLinks)) {}

    // Each writes its rendering to the path in UTF-8, replacing any file there in one step.
    VoidResult exportHTML(const TranscriptDocument &transcript, const QString &path) const;
    VoidResult exportMarkdown(const TranscriptDocument &transcript, const QString &path) const;
    // The body without its heading marks.
    VoidResult exportText(const TranscriptDocument &transcript, const QString &path) const;
    // The one of the three above that writes the format.
    VoidResult exportFile(const TranscriptDocument &transcript, TranscriptExportFormat format, const QString &path) const;
    // Writes the export into a new folder of its own in the private temporary folder, for handing on, and
    // returns the file. The file is named after the title; the folders stay until the system clears them.
    Result<QString> temporaryExportURL(const TranscriptDocument &transcript, TranscriptExportFormat format) const;

    // The renderings the files hold.
    QString markdown(const TranscriptDocument &transcript) const;
    QString plainText(const TranscriptDocument &transcript) const;
    HTMLReviewContent htmlReviewContent(const TranscriptDocument &transcript) const;

private:
    // The copy the exports render: with linked people, the body written anew with their names.
    TranscriptDocument preparedForExport(const TranscriptDocument &transcript) const;

    TranscriptPersonLinks m_personLinks;
};
