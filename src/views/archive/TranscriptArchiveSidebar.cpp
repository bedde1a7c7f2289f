/*
 * Lays out a section label, a headline with the count and an import button from the shared sidebar
 * parts. It keeps no count itself: the owner pushes each new one in and acts on importRequested.
 */
#include "views/archive/TranscriptArchiveSidebar.h"

#include "views/widgets/SidebarParts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TranscriptArchiveSidebar::TranscriptArchiveSidebar(QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *frame = SidebarParts::frameLayout(this);
    QVBoxLayout *texts = SidebarParts::textStack(frame);
    texts->addWidget(SidebarParts::sectionLabel(QStringLiteral("Transcripts"), this));
    m_count = SidebarParts::headline(this);
    texts->addWidget(m_count);
    connect(SidebarParts::addImportAnotherFolder(frame, this), &QPushButton::clicked, this,
            &TranscriptArchiveSidebar::importRequested);
    // Needs m_count to exist, and gives the headline its text before a first count arrives.
    setSavedTranscriptCount(std::nullopt);
}

void TranscriptArchiveSidebar::setSavedTranscriptCount(std::optional<qsizetype> count)
{
    // One wording for every count, "1 saved" included.
    m_count->setText(count ? QString::number(*count) + QStringLiteral(" saved") : QStringLiteral("Counting…"));
}
