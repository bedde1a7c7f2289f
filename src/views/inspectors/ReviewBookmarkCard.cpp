/*
 * Shows one review bookmark as an editable card: clicks and typed text go straight to the
 * ReviewController, and setBookmark writes a bookmark's values back into the widgets. m_bookmark
 * is the copy last given, and its id says which bookmark an edit or deletion is for. Typing does
 * not change that copy. The controller is held by reference, so it must outlive the card's use of
 * it.
 */
#include "views/inspectors/ReviewBookmarkCard.h"

#include "models/PlaybackTime.h"
#include "views/widgets/GrowingTextEdit.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolIcons.h"
#include "workspace/ReviewController.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

ReviewBookmarkCard::ReviewBookmarkCard(ReviewController &review, const ReviewBookmark &bookmark,
                                       QWidget *parent)
    : RoundedPanel(&Style::controlBackground, Style::Radius::card, parent)
    , m_review(review)
    , m_bookmark(bookmark)
    , m_time(new QPushButton(this))
    , m_delete(new QToolButton(this))
    , m_label(new QLineEdit(this))
    , m_note(new GrowingTextEdit(4, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Style::margins(Style::Spacing::relaxed));
    column->setSpacing(Style::Spacing::snug);

    auto *row = new QHBoxLayout;
    QFont timeFont = Style::font(Style::TextStyle::caption);
    timeFont.setWeight(QFont::DemiBold);
    m_time->setFont(timeFont);
    m_time->setFlat(true);
    m_time->setToolTip(QStringLiteral("Seek and reveal the nearest transcript text"));
    row->addWidget(m_time);
    row->addStretch(1);
    m_delete->setIcon(SymbolIcons::icon(QStringLiteral("trash")));
    m_delete->setAutoRaise(true);
    m_delete->setToolTip(QStringLiteral("Delete bookmark"));
    row->addWidget(m_delete);
    column->addLayout(row);

    m_label->setPlaceholderText(QStringLiteral("Optional label"));
    column->addWidget(m_label);
    m_note->setPlaceholderText(QStringLiteral("Optional note"));
    column->addWidget(m_note);

    // The bookmark is read when the button is used: the card may have been given a newer one since.
    connect(m_time, &QPushButton::clicked, this, [this] { m_review.navigateToReviewBookmark(m_bookmark); });
    connect(m_delete, &QToolButton::clicked, this, [this] { m_review.removeReviewBookmark(m_bookmark.id); });
    // textEdited fires for the user's typing but not for setText, so filling the field does not
    // report an edit. The empty optional marks the field that was not edited; a cleared label is
    // sent as an empty string instead.
    connect(m_label, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_review.updateReviewBookmark(m_bookmark.id, text, std::nullopt); });
    connect(m_note, &GrowingTextEdit::textEdited, this,
            [this](const QString &text) { m_review.updateReviewBookmark(m_bookmark.id, std::nullopt, text); });
    // The first fill takes the same path as later updates. The new button has no text yet, so the
    // time differs and the accessible names are set with it.
    setBookmark(bookmark);
}

void ReviewBookmarkCard::setBookmark(const ReviewBookmark &bookmark)
{
    m_bookmark = bookmark;
    const QString time = formatPlaybackTime(bookmark.timeSeconds);
    if (m_time->text() != time) {
        m_time->setText(time);
        m_time->setAccessibleName(QStringLiteral("Seek to bookmark at %1 and reveal nearby transcript text").arg(time));
        m_delete->setAccessibleName(QStringLiteral("Delete bookmark at %1").arg(time));
    }
    // setText moves the cursor to the end and drops the undo history. Skipping an equal text keeps
    // both when the user's own typing comes back through here.
    if (m_label->text() != bookmark.label) {
        const QSignalBlocker blocker(m_label);
        m_label->setText(bookmark.label);
    }
    m_note->showText(bookmark.note);
}
