/*
 * Shows the review bookmarks as a column of cards under a button that adds one at the player's
 * position. Clicks on that button go straight to the review controller, and the player's position
 * signal only rewrites the button's text. Cards are created, reused, deleted and put in order by
 * refresh() alone. The section itself calls it just once, at construction, so its owner has to
 * call it again when the bookmarks or the open transcript change.
 */
#include "views/inspectors/ReviewBookmarksSection.h"

#include "models/PlaybackTime.h"
#include "views/inspectors/ReviewBookmarkCard.h"
#include "views/widgets/BareLayouts.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/ReviewController.h"
#include "workspace/ReviewPlaybackController.h"
#include "workspace/ShownTranscriptController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ReviewBookmarksSection::ReviewBookmarksSection(ShownTranscriptController &shownTranscript, ReviewController &review,
                                               ReviewPlaybackController &playbackController, QWidget *parent)
    : QWidget(parent)
    , m_shownTranscript(shownTranscript)
    , m_review(review)
    , m_playbackController(playbackController)
    , m_add(new QPushButton(this))
    , m_empty(
          new QLabel(QStringLiteral("Save moments to revisit. Bookmarks stay anchored to media time when transcript "
                                    "text or speakers change."),
                     this))
    , m_cardColumn(new QVBoxLayout)
{
    auto *column = bareColumn(this, Style::Spacing::relaxed);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Bookmarks"), this);
    Style::apply(title, Style::TextStyle::headline);
    header->addWidget(title);
    header->addStretch(1);
    m_add->setIcon(SymbolIcons::icon(QStringLiteral("bookmark.badge.plus")));
    m_add->setAccessibleName(QStringLiteral("Add review bookmark at current playback position"));
    header->addWidget(m_add);
    column->addLayout(header);
    connect(m_add, &QPushButton::clicked, &m_review, &ReviewController::addReviewBookmark);

    m_empty->setWordWrap(true);
    Style::apply(m_empty, Style::TextStyle::caption, true);
    column->addWidget(m_empty);

    m_cardColumn->setSpacing(Style::Spacing::relaxed);
    column->addLayout(m_cardColumn);

    connect(&m_playbackController, &ReviewPlaybackController::positionSecondsChanged, this,
            &ReviewBookmarksSection::showPosition);
    // The signal reports only later changes, so the button needs its first text from here.
    showPosition();
    refresh();
}

void ReviewBookmarksSection::showPosition()
{
    m_add->setText(QStringLiteral("Add at ") + formatPlaybackTime(m_playbackController.positionSeconds()));
}

// Matches cards to bookmarks by id. Each match moves from m_cards to the new list, so a card can
// serve one bookmark only.
void ReviewBookmarksSection::refresh()
{
    m_add->setEnabled(m_shownTranscript.transcript().has_value());
    const QList<ReviewBookmark> bookmarks = m_review.reviewBookmarks();
    m_empty->setVisible(bookmarks.isEmpty());

    QList<ReviewBookmarkCard *> kept;
    for (const ReviewBookmark &bookmark : bookmarks) {
        const auto found = std::ranges::find_if(
            m_cards, [&](const ReviewBookmarkCard *card) { return card->bookmark().id == bookmark.id; });
        ReviewBookmarkCard *card = nullptr;
        if (found != m_cards.end()) {
            card = *found;
            m_cards.erase(found);
            card->setBookmark(bookmark);
        } else {
            card = new ReviewBookmarkCard(m_review, bookmark, this);
        }
        kept.append(card);
    }
    // Only cards whose bookmark is gone are left here. Deleting them also takes them out of the
    // layout, so the positions compared below count kept cards alone.
    qDeleteAll(m_cards);
    m_cards = kept;
    // In time order; moving a card that is already in place keeps its focus.
    for (qsizetype index = 0; index < m_cards.size(); ++index) {
        // A new card has index -1 and is always inserted. With A, B in the layout and a new N
        // between them, N goes in at 1; B is then already at 2 and is left alone.
        if (m_cardColumn->indexOf(m_cards[index]) != index) {
            m_cardColumn->removeWidget(m_cards[index]);
            m_cardColumn->insertWidget(int(index), m_cards[index]);
        }
    }
}
