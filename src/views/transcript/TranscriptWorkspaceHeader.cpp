/*
 * Builds a two-row header once and afterwards only changes what its widgets show. The constructor
 * measures the width the first row needs with its toggles' texts shown, then calls the setters to
 * reach the empty state. The setters that touch the second row also rebuild that row's single
 * accessible name, reading it back from the widgets, which are the only store of what is shown.
 * The user's choices leave as signals, and a resize decides between toggles with texts and toggles
 * with symbols alone.
 */
#include "views/transcript/TranscriptWorkspaceHeader.h"

#include "models/DurationFormat.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/ElidedLabel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "views/widgets/ToggleButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A small symbol with a text beside it, in the row's subdued caption style; the text label is returned.
QWidget *badge(const QString &symbolName, const QString &text, QLabel **textLabel, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = bareRow(widget, Style::Spacing::tight);
    auto *symbol = new QLabel(widget);
    const QFont caption = Style::font(Style::TextStyle::caption);
    // The symbol is a square as high as a caption line, so it grows with the font and stays level
    // with the text.
    const int side = QFontMetrics(caption).height();
    symbol->setPixmap(SymbolIcons::icon(symbolName, Style::secondaryText(widget->palette())).pixmap(side, side));
    layout->addWidget(symbol);
    auto *label = new QLabel(text, widget);
    Style::apply(label, Style::TextStyle::caption, true);
    // Left to itself a label guesses the format and would render a text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    // The return value is the whole badge, to show or hide as one. The label inside it is handed
    // out only to a caller that passes a pointer, as the duration does because its text changes
    // later.
    if (textLabel)
        *textLabel = label;
    return widget;
}

} // namespace

TranscriptWorkspaceHeader::TranscriptWorkspaceHeader(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Style::margins(Style::Spacing::section, Style::Spacing::relaxed));
    layout->setSpacing(Style::Spacing::snug);

    // The row has no parent until addLayout below hands it to the column, so its widgets are given
    // theirs directly.
    auto *firstRow = new QHBoxLayout;
    firstRow->setSpacing(Style::Spacing::inset);
    m_title = new ElidedLabel(1, Qt::ElideMiddle, this);
    QFont titleFont = Style::font(Style::TextStyle::title3);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    // The title alone stretches: it takes all spare width, keeps the buttons at the far end and is
    // the part that gives way.
    firstRow->addWidget(m_title, 1);
    firstRow->addSpacing(Style::Spacing::regular);

    m_sampleMenu = new QToolButton(this);
    m_sampleMenu->setText(QStringLiteral("Sample"));
    m_sampleMenu->setIcon(SymbolIcons::icon(QStringLiteral("sparkles")));
    m_sampleMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sampleMenu->setAutoRaise(true);
    m_sampleMenu->setPopupMode(QToolButton::InstantPopup);
    m_sampleMenu->setToolTip(QStringLiteral("Manage the included sample"));
    auto *sampleMenu = new QMenu(m_sampleMenu);
    connect(sampleMenu->addAction(QStringLiteral("Reset Sample")), &QAction::triggered, this,
            &TranscriptWorkspaceHeader::resetSampleRequested);
    sampleMenu->addSeparator();
    connect(sampleMenu->addAction(QStringLiteral("Remove Sample")), &QAction::triggered, this,
            &TranscriptWorkspaceHeader::removeSampleRequested);
    m_sampleMenu->setMenu(sampleMenu);
    firstRow->addWidget(m_sampleMenu);

    m_speakers = makeToggleButton(QStringLiteral("Speakers"), QStringLiteral("person.2"), this);
    m_review = makeToggleButton(QStringLiteral("Review"), QStringLiteral("play.rectangle"), this);
    m_supportingFiles = makeToggleButton(QStringLiteral("Supporting Files"), QStringLiteral("paperclip"), this);
    m_supportingFiles->setToolTip(QStringLiteral("Inspect detected caption, chat, and text files"));
    for (const TranscriptInspector inspector :
         {TranscriptInspector::speakers, TranscriptInspector::review, TranscriptInspector::supportingFiles}) {
        QToolButton *button = toggle(inspector);
        button->setAccessibleName(button->text());
        firstRow->addWidget(button);
        // Sums each toggle's preferred width and one gap, before fitToggles can collapse a button
        // and shrink its hint. With hints of 90, 80 and 130 and a gap of 12, the sum is 102 + 92 +
        // 142 = 336.
        m_widthWithToggleTexts += button->sizeHint().width() + firstRow->spacing();
        // The inspector is captured by value, since the loop variable is gone when a click comes.
        // Qt flips a checkable button before it emits clicked, so checked is already the new
        // state.
        connect(button, &QToolButton::clicked, this,
                [this, inspector](bool checked) { emit inspectorToggled(inspector, checked); });
    }
    layout->addLayout(firstRow);
    // Room for the margins, a title of a few words and the sample menu beside the toggles.
    const int shortTitleWidth = QFontMetrics(titleFont).horizontalAdvance(QStringLiteral("Weekly Meeting"));
    // The sample menu is counted even while it is hidden, so opening or leaving the sample does
    // not move the width at which the texts disappear.
    m_widthWithToggleTexts += layout->contentsMargins().left() + layout->contentsMargins().right() + shortTitleWidth
        + 8 + m_sampleMenu->sizeHint().width() + firstRow->spacing();

    m_detailsRow = new QWidget(this);
    auto *secondRow = bareRow(m_detailsRow, Style::Spacing::regular);
    m_duration = badge(QStringLiteral("timer"), QString(), &m_durationText, m_detailsRow);
    secondRow->addWidget(m_duration);
    m_sampleBadge = badge(QStringLiteral("sparkles"), QStringLiteral("Included Sample"), nullptr, m_detailsRow);
    secondRow->addWidget(m_sampleBadge);
    secondRow->addWidget(badge(QStringLiteral("checkmark.seal"), QStringLiteral("Quorvane transcript"), nullptr, m_detailsRow));
    m_status = new ElidedLabel(1, Qt::ElideRight, m_detailsRow);
    Style::apply(m_status, Style::TextStyle::caption, true);
    secondRow->addWidget(m_status, 1);
    layout->addWidget(m_detailsRow);

    // These calls come last because each of the first two rebuilds the accessible name, which
    // reads the duration, the sample badge and the status label; all three must exist by then.
    setDurationSeconds(std::nullopt);
    setSample(false);
    setActiveInspector(std::nullopt);
}

// Null comes back only for a value without a case. A new inspector needs a case here and a place
// in the lists of the constructor, setActiveInspector and fitToggles.
QToolButton *TranscriptWorkspaceHeader::toggle(TranscriptInspector inspector) const
{
    switch (inspector) {
    case TranscriptInspector::speakers: return m_speakers;
    case TranscriptInspector::review: return m_review;
    case TranscriptInspector::supportingFiles: return m_supportingFiles;
    }
    return nullptr;
}

void TranscriptWorkspaceHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

// No value hides the badge, while a length of zero is a value and is shown.
void TranscriptWorkspaceHeader::setDurationSeconds(std::optional<double> seconds)
{
    m_duration->setVisible(seconds.has_value());
    m_durationText->setText(seconds ? formatDuration(*seconds) : QString());
    updateDetailsDescription();
}

void TranscriptWorkspaceHeader::setStatusText(const QString &statusText)
{
    m_status->setText(statusText);
    updateDetailsDescription();
}

void TranscriptWorkspaceHeader::setSample(bool isSample)
{
    m_sampleMenu->setVisible(isSample);
    m_sampleBadge->setVisible(isSample);
    updateDetailsDescription();
}

// An empty optional equals none of the inspectors, so it switches all the toggles off; otherwise
// exactly the matching one is on.
void TranscriptWorkspaceHeader::setActiveInspector(std::optional<TranscriptInspector> inspector)
{
    for (const TranscriptInspector each :
         {TranscriptInspector::speakers, TranscriptInspector::review, TranscriptInspector::supportingFiles}) {
        // Only clicks are reported, so setting the state here reports nothing.
        toggle(each)->setChecked(inspector == each);
    }
    // The tooltip says what the next click would do, the accessible description what the state is
    // now.
    const bool speakersShown = inspector == TranscriptInspector::speakers;
    m_speakers->setToolTip(speakersShown ? QStringLiteral("Hide speaker inspector")
                                         : QStringLiteral("Show speaker inspector"));
    m_speakers->setAccessibleDescription(speakersShown ? QStringLiteral("Shown") : QStringLiteral("Hidden"));
    const bool reviewShown = inspector == TranscriptInspector::review;
    m_review->setToolTip(reviewShown ? QStringLiteral("Hide review controls")
                                     : QStringLiteral("Show playback and bookmarks"));
    m_review->setAccessibleDescription(reviewShown ? QStringLiteral("Shown") : QStringLiteral("Hidden"));
}

void TranscriptWorkspaceHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToggles();
}

// The width compared against is fixed at construction and does not depend on the style chosen
// here, so the toggles cannot flicker between the two. If 620 is needed, 620 shows the texts and
// 619 the symbols alone.
void TranscriptWorkspaceHeader::fitToggles()
{
    const Qt::ToolButtonStyle style =
        width() >= m_widthWithToggleTexts ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    for (QToolButton *button : {m_speakers, m_review, m_supportingFiles})
        if (button->toolButtonStyle() != style)
            button->setToolButtonStyle(style);
}

void TranscriptWorkspaceHeader::updateDetailsDescription()
{
    QStringList parts;
    // isHidden tells whether the badge itself was hidden. isVisible would also be false while the
    // window is not shown yet, as during construction, and the part would be missing from the
    // name.
    if (!m_duration->isHidden())
        parts.append(m_durationText->text());
    if (!m_sampleBadge->isHidden())
        parts.append(QStringLiteral("Included Sample"));
    parts.append(QStringLiteral("Quorvane transcript"));
    parts.append(m_status->text());
    m_detailsRow->setAccessibleName(parts.join(QStringLiteral(", ")));
}
