// The inbox's and the health screen's card delegates read what they paint through their models' roles: with a
// proxy model between a list and its model, as sorting or filtering the list would put there, they measure and
// paint the card the proxy's row stands for, as they do straight from the model.

#include "RecordingBuilders.h"
#include "views/archive/ArchiveHealthListModel.h"
#include "views/archive/ArchiveHealthRecordList.h"
#include "views/archive/ArchiveHealthRowDelegate.h"
#include "views/inbox/RecordingChoiceListModel.h"
#include "views/inbox/RecordingChoiceRowDelegate.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSortFilterProxyModel>

#include <gtest/gtest.h>

namespace {

QImage paintedCard(const QAbstractItemDelegate &delegate, const QWidget &list, const QModelIndex &index, const QSize &size)
{
    QStyleOptionViewItem option;
    option.initFrom(&list);
    option.rect = QRect(QPoint(0, 0), size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

bool isBlank(const QImage &image)
{
    QImage blank(image.size(), image.format());
    blank.fill(Qt::transparent);
    return image == blank;
}

// Only the named row passes, so that the proxy's first row is the model's second.
void showOnly(QSortFilterProxyModel &proxy, QAbstractItemModel &model, const QString &name)
{
    proxy.setSourceModel(&model);
    proxy.setFilterFixedString(name);
    ASSERT_EQ(proxy.rowCount(), 1);
    ASSERT_EQ(proxy.mapToSource(proxy.index(0, 0)).row(), 1);
}

TEST(ListDelegates, TheInboxCardBehindAProxyIsTheCardOfTheRowItStandsFor)
{
    RecordingIndexEntry discovery;
    discovery.discoveredAt = QDateTime(QDate(2025, 3, 4), QTime(9, 41), Qt::UTC);
    discovery.sourceRootPath = QStringLiteral("/home/ana/Inbox");
    const auto recording = [](const QString &name) {
        return recordingIn(QStringLiteral("/m/") + name, {assetAt(QStringLiteral("/m/") + name + QStringLiteral("/a.m4a"),
                                                                   RecordingAssetKind::audio)});
    };
    RecordingChoiceListModel model;
    // The second card has three detail lines more than the first: a proxy read as the model's first row, or not
    // read at all, measures and paints otherwise.
    model.setRows({
        RecordingChoiceRow::make({.recording = recording(QStringLiteral("Plain")), .status = RecordingStatus::new_},
                                 nullptr),
        RecordingChoiceRow::make(
            {
                .recording = recording(QStringLiteral("Discovered")),
                .savedTranscriptURL = QStringLiteral("/archive/Transcripts/D.json"),
                .isSavedTranscriptUnreadable = true,
                .status = RecordingStatus::transcriptSaved,
            },
            &discovery),
    });
    QSortFilterProxyModel proxy;
    showOnly(proxy, model, QStringLiteral("Discovered"));
    QListView list;
    list.resize(600, 400);
    list.setModel(&proxy);
    auto *delegate = new RecordingChoiceRowDelegate(&list);
    list.setItemDelegate(delegate);

    QStyleOptionViewItem option;
    option.initFrom(&list);
    const QSize card = delegate->sizeHint(option, model.index(1, 0));
    EXPECT_NE(card.height(), delegate->sizeHint(option, model.index(0, 0)).height());
    EXPECT_EQ(delegate->sizeHint(option, proxy.index(0, 0)), card);

    const QImage direct = paintedCard(*delegate, list, model.index(1, 0), card);
    ASSERT_FALSE(isBlank(direct));
    EXPECT_EQ(paintedCard(*delegate, list, proxy.index(0, 0), card), direct);
}

TEST(ListDelegates, TheHealthCardBehindAProxyIsTheCardOfTheRowItStandsFor)
{
    const auto record = [](const QString &title) {
        ArchiveHealthItem item;
        item.id = item.transcriptRecordURL = QStringLiteral("/archive/Transcripts/") + title + QStringLiteral(".quorvane.json");
        item.title = title;
        return item;
    };
    ArchiveHealthItem damaged = record(QStringLiteral("Damaged"));
    damaged.transcriptHealth = ArchiveTranscriptHealth::invalid;
    damaged.mediaHealth = ArchiveMediaHealth::unknown;
    damaged.invalidExplanation = QStringLiteral("Quorvane could not read this transcript record. It was left unchanged.");
    ArchiveHealthItem plain = record(QStringLiteral("Plain"));
    plain.updatedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 30));

    ArchiveHealthRecordList list;
    list.resize(600, 400);
    list.setItems({plain, damaged});
    QSortFilterProxyModel proxy;
    showOnly(proxy, *list.recordModel(), QStringLiteral("Damaged"));
    list.setModel(&proxy);
    const ArchiveHealthRowDelegate &delegate = *list.rowDelegate();

    const int width = 600;
    const ArchiveHealthRowDelegate::CardLayout layout = delegate.layoutCard(ArchiveHealthRow{damaged}, QRect(0, 0, width, 0));
    EXPECT_NE(layout.height, delegate.layoutCard(ArchiveHealthRow{plain}, QRect(0, 0, width, 0)).height);
    // The proxy's one row is its last: no gap below it.
    EXPECT_EQ(delegate.rowHeight(0, width), layout.height);

    const QSize card(width, layout.height);
    const QImage direct = paintedCard(delegate, list, list.recordModel()->index(1, 0), card);
    ASSERT_FALSE(isBlank(direct));
    EXPECT_EQ(paintedCard(delegate, list, proxy.index(0, 0), card), direct);
}

} // namespace
