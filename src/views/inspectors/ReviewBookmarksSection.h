#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class ReviewController;
class ReviewPlaybackController;
class ShownTranscriptController;
class ReviewBookmarkCard;

// The Review inspector's bookmarks: the button that adds one at the player's position, and one card for each
// bookmark of the open transcript in time order. Cards stay as long as their bookmarks do, so a field being
// typed in is never rebuilt under the user's hands.
class ReviewBookmarksSection final : public QWidget {
    Q_OBJECT

public:
    explicit ReviewBookmarksSection(ShownTranscriptController &shownTranscript, ReviewController &review,
                                    ReviewPlaybackController &playbackController, QWidget *parent = nullptr);

    void refresh();
    QList<ReviewBookmarkCard *> cards() const { return m_cards; }
    QPushButton *addButton() const { return m_add; }

private:
    void showPosition();

    ShownTranscriptController &m_shownTranscript;
    ReviewController &m_review;
    ReviewPlaybackController &m_playbackController;
    QPushButton *m_add;
    QLabel *m_empty;
    QVBoxLayout *m_cardColumn;
    QList<ReviewBookmarkCard *> m_cards;
};
