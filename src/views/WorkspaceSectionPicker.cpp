#include "WorkspaceSectionPicker.h"

#include "BareLayouts.h"
#include "ToggleButton.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

QToolButton *segment(const QString &text, const QString &symbolName, QWidget *parent)
{
    QToolButton *button = makeToggleButton(text, symbolName, parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

WorkspaceSectionPicker::WorkspaceSectionPicker(QWidget *parent)
    : QWidget(parent)
{
    // The picker's title is for assistive technology only.
    setAccessibleName(QStringLiteral("Workspace"));
    auto *layout = bareRow(this, 0);
    m_recordings = segment(QStringLiteral("Recordings"), QStringLiteral("waveform"), this);
    m_transcripts = segment(QStringLiteral("Transcripts"), QStringLiteral("doc.text.magnifyingglass"), this);
    layout->addWidget(m_recordings);
    layout->addWidget(m_transcripts);
    connect(m_recordings, &QToolButton::clicked, this, [this] { choose(false); });
    connect(m_transcripts, &QToolButton::clicked, this, [this] { choose(true); });
    setTranscriptArchiveSelected(false);
}

void WorkspaceSectionPicker::setTranscriptArchiveSelected(bool selected)
{
    m_isTranscriptArchiveSelected = selected;
    // Only clicks are reported, so setting the state here reports nothing.
    m_recordings->setChecked(!selected);
    m_transcripts->setChecked(selected);
}

void WorkspaceSectionPicker::choose(bool transcriptArchive)
{
    // A click on the section already selected changes nothing: the segment stays in and nothing is reported.
    if (transcriptArchive == m_isTranscriptArchiveSelected)
        return setTranscriptArchiveSelected(transcriptArchive);
    emit sectionChosen(transcriptArchive);
}
