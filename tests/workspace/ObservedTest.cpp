/*
 * Checks that an observed value held by a QObject emits its holder's change signal when a set or
 * an update leaves it different, and stays quiet when it comes out equal. A QSignalSpy counts the
 * emissions in both tests.
 */
#include "models/ReviewBookmark.h"
#include "models/TranscriptDocument.h"
#include "workspace/Observed.h"

#include <QObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class Holder : public QObject {
    Q_OBJECT

public:
    Observed<Holder, std::optional<TranscriptDocument>> transcript{this, &Holder::transcriptChanged};
    Observed<Holder, std::optional<ReviewBookmarkNavigationRequest>> request{this, &Holder::requestChanged};

signals:
    void transcriptChanged();
    void requestChanged();
};

TEST(Observed, ARecordNotifiesOnceForAChangedFieldAndNotAtAllForAnEqualCopy)
{
    Holder holder;
    QSignalSpy changed(&holder, &Holder::transcriptChanged);
    TranscriptDocument document;
    document.body = QStringLiteral("[00:00] A\nHello");

    holder.transcript.set(document);
    holder.transcript.set(document);
    EXPECT_EQ(changed.size(), 1);

    holder.transcript.update([](auto &shown) { shown->body += QStringLiteral(" there"); });
    EXPECT_EQ(changed.size(), 2);
    // The names were empty already, so clearing them leaves an equal record and the count stays at
    // two.
    holder.transcript.update([](auto &shown) { shown->speakerNames.clear(); });
    EXPECT_EQ(changed.size(), 2);
}

TEST(Observed, ANewNavigationRequestForTheSameBookmarkNotifies)
{
    Holder holder;
    QSignalSpy changed(&holder, &Holder::requestChanged);
    const QUuid bookmark = QUuid::createUuid();

    // The two requests differ in their second id alone, which is enough for the second set to
    // signal.
    holder.request.set(ReviewBookmarkNavigationRequest{bookmark, QUuid::createUuid()});
    holder.request.set(ReviewBookmarkNavigationRequest{bookmark, QUuid::createUuid()});
    EXPECT_EQ(changed.size(), 2);
}

} // namespace

#include "ObservedTest.moc"
