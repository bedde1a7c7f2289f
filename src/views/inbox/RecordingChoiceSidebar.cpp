/*
 * Stacks a heading, a count and a hint above an import button, and rewrites the count and the hint
 * whenever setValues() is called.
 */
#include "views/inbox/RecordingChoiceSidebar.h"

#include "views/widgets/SidebarParts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RecordingChoiceSidebar::RecordingChoiceSidebar(QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *frame = SidebarParts::frameLayout(this);
    QVBoxLayout *texts = SidebarParts::textStack(frame);
    texts->addWidget(SidebarParts::sectionLabel(QStringLiteral("Recordings"), this));
    m_summary = SidebarParts::headline(this);
    texts->addWidget(m_summary);
    m_hint = SidebarParts::hint(this);
    texts->addWidget(m_hint);
    // The click is only passed on as a signal; importing is left to whoever listens.
    connect(SidebarParts::addImportAnotherFolder(frame, this), &QPushButton::clicked, this,
            &RecordingChoiceSidebar::importRequested);
    // Gives both labels their text from the start, "0 found" and the hint without a sample, until
    // the first real values come.
    setValues(0, false);
}

void RecordingChoiceSidebar::setValues(qsizetype recordingCount, bool hasIncludedSample)
{
    m_summary->setText(summary(recordingCount, hasIncludedSample));
    m_hint->setText(hasIncludedSample ? QStringLiteral("Choose a meeting or explore the sample.")
                                      : QStringLiteral("Choose one meeting to transcribe."));
}

QString RecordingChoiceSidebar::summary(qsizetype recordingCount, bool hasIncludedSample)
{
    // Three recordings read "3 plus sample" with the sample and "3 found" without; the sample
    // alone gets words instead of a zero.
    if (hasIncludedSample && recordingCount == 0)
        return QStringLiteral("Included sample ready");
    if (hasIncludedSample)
        return QString::number(recordingCount) + QStringLiteral(" plus sample");
    return QString::number(recordingCount) + QStringLiteral(" found");
}
