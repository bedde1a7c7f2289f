#pragma once

#include "models/ReviewBookmark.h"
#include "views/widgets/RoundedPanel.h"

class GrowingTextEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class ReviewController;

// One review bookmark: its time, which seeks there and reveals the transcript text nearby, a delete button,
// and its label and note, each saved as typed on every change.
class ReviewBookmarkCard final : public RoundedPanel {
    Q_OBJECT

public:
    ReviewBookmarkCard(ReviewController &review, const ReviewBookmark &bookmark, QWidget *parent = nullptr);

    const ReviewBookmark &bookmark() const { return m_bookmark; }
    // Shows the bookmark's stored values; a field is written only when its text differs.
    void setBookmark(const ReviewBookmark &bookmark);

    QPushButton *timeButton() const { return m_time; }
    QToolButton *deleteButton() const { return m_delete; }
    QLineEdit *labelField() const { return m_label; }
    GrowingTextEdit *noteField() const { return m_note; }

private:
    ReviewController &m_review;
    ReviewBookmark m_bookmark;
    QPushButton *m_time;
    QToolButton *m_delete;
    QLineEdit *m_label;
    GrowingTextEdit *m_note;
};
