/*
 * Lays out one archived transcript as a panel: a heading with its buttons, a line of badges and,
 * where there is something to explain, a text below them. Everything is worked out once, in the
 * constructor, from the row's own copy of the item, so a changed item needs a new row. The state
 * of the transcript and its media references decide both what is shown and which buttons exist.
 * Clicks are passed to the view model, which must outlive the row.
 */
#include "ArchiveHealthRow.h"

#include "HealthBadge.h"
#include "LocalFormats.h"
#include "BareLayouts.h"
#include "RecordingWorkspaceViewModel.h"
#include "Style.h"
#include "SymbolIcons.h"
#include "widgets/ElidedLabel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Every other state counts as readable in this row; the badge, icon, outline and buttons all
// follow this one test.
bool isInvalid(const ArchiveHealthItem &item)
{
    return item.transcriptHealth == ArchiveTranscriptHealth::invalid;
}

// Made without a parent, like the other badges; the layout in `makeBadges` takes it over.
HealthBadge *transcriptBadge(const ArchiveHealthItem &item)
{
    if (isInvalid(item))
        return new HealthBadge(QStringLiteral("Transcript invalid"), QStringLiteral("exclamationmark.triangle.fill"),
                               HealthBadge::Tone::warning);
    return new HealthBadge(QStringLiteral("Transcript readable"), QStringLiteral("checkmark.circle.fill"),
                           HealthBadge::Tone::positive);
}

HealthBadge *mediaBadge(const ArchiveHealthItem &item)
{
    const QString title = ArchiveHealthRow::mediaTitle(item);
    switch (item.mediaHealth) {
    case ArchiveMediaHealth::reachable:
        // Reachable does not mean complete: with some references still missing, the badge keeps
        // its drive symbol but takes the warning tone, matching the counts in its title.
        return new HealthBadge(title, QStringLiteral("externaldrive.fill.badge.checkmark"),
                               item.missingMediaReferences().isEmpty() ? HealthBadge::Tone::positive
                                                                       : HealthBadge::Tone::warning);
    case ArchiveMediaHealth::missing:
        return new HealthBadge(title, QStringLiteral("externaldrive.badge.exclamationmark"), HealthBadge::Tone::warning);
    case ArchiveMediaHealth::notReferenced:
        return new HealthBadge(title, QStringLiteral("minus.circle"), HealthBadge::Tone::neutral);
    // Listed in place of a default label, so that a compiler can still warn about an enumerator
    // the switch leaves out. It ends in the neutral badge below.
    case ArchiveMediaHealth::unknown: break;
    }
    return new HealthBadge(title, QStringLiteral("questionmark.circle"), HealthBadge::Tone::neutral);
}

HealthBadge *playbackBadge(const ArchiveHealthItem &item)
{
    // Asks the references themselves, not `mediaHealth`: one reachable file is enough for
    // playback, even while others are missing.
    if (!item.reachableMediaReferences().isEmpty())
        return new HealthBadge(QStringLiteral("Playback available"), QStringLiteral("play.circle.fill"),
                               HealthBadge::Tone::positive);
    return new HealthBadge(QStringLiteral("Playback unavailable"), QStringLiteral("play.slash"),
                           HealthBadge::Tone::neutral);
}

QLabel *secondaryLine(const QString &text, Style::TextStyle style)
{
    auto *label = new QLabel(text);
    // With QLabel's automatic default, a text that looks like HTML would be rendered as markup
    // instead of being shown as it stands.
    label->setTextFormat(Qt::PlainText);
    Style::apply(label, style, true);
    return label;
}

} // namespace

ArchiveHealthRow::ArchiveHealthRow(RecordingWorkspaceViewModel &viewModel, ArchiveHealthItem item, QWidget *parent)
    : RoundedPanel(&Style::controlBackground, Style::Radius::panel, parent)
    , m_viewModel(viewModel)
    , m_item(std::move(item))
{
    // From here on `m_item` has to be read, since `item` has been moved from.
    setOutline(isInvalid(m_item) ? Outline::warning : Outline::subtle);
    setAccessibleName(m_item.title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    column->addWidget(makeHeading());
    column->addWidget(makeBadges());
    // No label is made when there is nothing to explain, so no empty line and spacing are left
    // under the badges.
    if (const std::optional<QString> text = explanation(m_item)) {
        QLabel *line = secondaryLine(*text, Style::TextStyle::caption);
        line->setObjectName(QStringLiteral("explanation"));
        line->setWordWrap(true);
        column->addWidget(line);
    }
}

QString ArchiveHealthRow::mediaTitle(const ArchiveHealthItem &item)
{
    switch (item.mediaHealth) {
    case ArchiveMediaHealth::reachable: {
        const qsizetype missing = item.missingMediaReferences().size();
        if (missing == 0)
            return QStringLiteral("Media reachable");
        // Two reachable files and one missing give "2 reachable · 1 missing". Chaining `arg` works
        // here because numbers cannot bring in a new placeholder.
        return QStringLiteral("%1 reachable · %2 missing").arg(item.reachableMediaReferences().size()).arg(missing);
    }
    case ArchiveMediaHealth::missing: return QStringLiteral("Media missing");
    case ArchiveMediaHealth::notReferenced: return QStringLiteral("No media referenced");
    case ArchiveMediaHealth::unknown: break;
    }
    return QStringLiteral("Media unknown");
}

std::optional<QString> ArchiveHealthRow::explanation(const ArchiveHealthItem &item)
{
    const qsizetype missing = item.missingMediaReferences().size();
    // The text calls the transcript readable, so an invalid one must not get here, even with media
    // missing; it goes on to its own explanation. For a readable one, missing media comes before
    // the other reasons. One file reads "1 referenced media file is missing", three read "3
    // referenced media files are missing".
    if (!isInvalid(item) && missing > 0)
        return QStringLiteral("The transcript is still readable. %1 referenced media file%2 missing; "
                              "choose Locate Media to relink one explicitly.")
            .arg(missing)
            .arg(missing == 1 ? QStringLiteral(" is") : QStringLiteral("s are"));
    // Passed on as the item words it, and before the text about absent references, so a specific
    // explanation wins over the general one.
    if (item.invalidExplanation)
        return item.invalidExplanation;
    if (item.mediaHealth == ArchiveMediaHealth::notReferenced)
        return QStringLiteral("This readable transcript does not reference playback media. This is expected for "
                              "text-only transcripts.");
    return std::nullopt;
}

QWidget *ArchiveHealthRow::makeHeading()
{
    auto *heading = new QWidget;
    auto *row = bareRow(heading, 12);

    auto *icon = new QLabel;
    // The symbol is as high as a line of the title3 font and so follows the font size, while the
    // fixed width below keeps the titles of stacked rows aligned.
    const int iconSize = QFontMetrics(Style::font(Style::TextStyle::title3)).height();
    const QIcon symbol = isInvalid(m_item) ? SymbolIcons::icon(QStringLiteral("doc.badge.ellipsis"), Style::warning(palette()))
                                           : SymbolIcons::icon(QStringLiteral("doc.text.fill"), Style::accent(palette()));
    icon->setPixmap(symbol.pixmap(iconSize, iconSize));
    icon->setFixedWidth(24);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    icon->setAccessibleName(QString());
    icon->setObjectName(isInvalid(m_item) ? QStringLiteral("invalidRecordIcon") : QStringLiteral("recordIcon"));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(m_item.title);
    title->setTextFormat(Qt::PlainText);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    title->setWordWrap(true);
    Style::apply(title, Style::TextStyle::headline);
    texts->addWidget(title);
    // The start and the end of a long file name both stay readable.
    const QString recordFileName = QFileInfo(m_item.transcriptRecordURL).fileName();
    auto *fileName = new ElidedLabel(1, Qt::ElideMiddle);
    Style::apply(fileName, Style::TextStyle::caption2, true);
    fileName->setText(recordFileName);
    texts->addWidget(fileName);
    // An item without a date gets no line at all, rather than a label with nothing after
    // "Updated".
    if (m_item.updatedAt)
        texts->addWidget(secondaryLine(QStringLiteral("Updated ") + LocalFormats::abbreviatedDateTime(*m_item.updatedAt),
                                       Style::TextStyle::caption2));
    // The texts take all the spare width, which pushes the buttons to the right edge; the buttons
    // keep the width they ask for.
    row->addLayout(texts, 1);
    row->addWidget(makeActions(), 0, Qt::AlignVCenter);
    return heading;
}

QWidget *ArchiveHealthRow::makeActions()
{
    auto *actions = new QWidget;
    auto *row = bareRow(actions, 6);
    // Each action may take this row away (opening leaves the screen), so it holds copies of what it needs.
    RecordingWorkspaceViewModel *viewModel = &m_viewModel;
    const ArchiveHealthItem item = m_item;
    // The helper captures by reference because it is used only during this call. The actions
    // handed to it outlive the call, so they must capture by value.
    const auto addButton = [&](const QString &text, const QString &help, std::function<void()> action) {
        auto *button = new QPushButton(text);
        button->setFont(Style::font(Style::TextStyle::subheadline));
        button->setToolTip(help);
        // With the row as context object, the connection ends when the row is destroyed.
        connect(button, &QPushButton::clicked, this, std::move(action));
        row->addWidget(button);
    };

    // An unreadable record cannot be opened or relinked from here, so the early return leaves
    // revealing its file as the only action.
    if (isInvalid(m_item)) {
        addButton(QStringLiteral("Reveal Record"), QStringLiteral("Reveal the unchanged transcript record in the file manager"),
                  [viewModel, item] { viewModel->platformPort().revealInFileManager(item.transcriptRecordURL); });
        return actions;
    }
    addButton(QStringLiteral("Open"), QStringLiteral("Open this saved transcript"),
              [viewModel, item] { viewModel->openArchiveHealthItem(item); });
    // This test and the next are independent: an item with one file reachable and one missing gets
    // Open, Reveal Media and Locate Media… together.
    if (!m_item.reachableMediaReferences().isEmpty())
        addButton(QStringLiteral("Reveal Media"), QStringLiteral("Reveal the first reachable media file in the file manager"),
                  [viewModel, item] { viewModel->revealArchiveHealthMedia(item); });
    if (!m_item.missingMediaReferences().isEmpty())
        addButton(QStringLiteral("Locate Media…"), QStringLiteral("Choose a local media file to relink explicitly"),
                  [viewModel, item] {
                      // Opened first, the item's first missing reference is the review source the chooser relinks.
                      viewModel->openArchiveHealthItem(item);
                      viewModel->locateReviewMedia();
                  });
    return actions;
}

QWidget *ArchiveHealthRow::makeBadges()
{
    auto *badges = new QWidget;
    auto *row = bareRow(badges, 7);
    row->addWidget(transcriptBadge(m_item));
    row->addWidget(mediaBadge(m_item));
    row->addWidget(playbackBadge(m_item));
    // The stretch takes up the rest of the line, so the badges stay side by side at the left
    // instead of being spread across the row.
    row->addStretch(1);
    return badges;
}
