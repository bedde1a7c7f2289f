/*
 * Shows one row per watched source, the folder's name beside its state, in a tinted rounded box
 * that hides itself when no source is watched. The constructor builds the fixed heading and an
 * empty rows layout; setSources then filters the sources and rebuilds the rows, but only when the
 * filtered list differs from the one kept from the last call.
 */
#include "WatchedFoldersStatusBox.h"

#include "ElidingLabel.h"
#include "Style.h"
#include "SymbolTextLabel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

WatchedFoldersStatusBox::WatchedFoldersStatusBox(QWidget *parent)
    : QFrame(parent)
    , m_rows(new QVBoxLayout)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto *heading = new QHBoxLayout;
    auto *title = new SymbolTextLabel(Style::TextStyle::caption, false, this);
    QFont titleFont = Style::font(Style::TextStyle::caption);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setSymbol(QStringLiteral("folder.badge.gearshape"));
    title->setText(QStringLiteral("Watched folders"));
    auto *mode = new QLabel(QStringLiteral("Add to inbox only"), this);
    QFont modeFont = Style::font(Style::TextStyle::caption2);
    modeFont.setWeight(QFont::Medium);
    mode->setFont(modeFont);
    Style::makeSecondary(mode);
    heading->addWidget(title);
    heading->addStretch();
    heading->addWidget(mode);
    layout->addLayout(heading);
    m_rows->setSpacing(8);
    m_rows->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_rows);
    // Stays hidden until setSources finds a watched source.
    hide();
}

QString WatchedFoldersStatusBox::stateText(const RecordingSource &source)
{
    // An error wins over the time of the last scan: a source with both shows the error.
    if (source.lastError)
        return *source.lastError;
    if (source.lastScanAt)
        return QStringLiteral("Checked ") + QLocale().toString(source.lastScanAt->toLocalTime().time(), QLocale::ShortFormat);
    return QStringLiteral("Waiting for first check");
}

void WatchedFoldersStatusBox::setSources(const QList<RecordingSource> &sources)
{
    QList<RecordingSource> watched;
    for (const RecordingSource &source : sources) {
        if (source.isWatching)
            watched.append(source);
    }
    // Set before the early return, so visibility is settled on every call, even when the rows stay
    // as they are.
    setVisible(!watched.isEmpty());
    if (watched == m_shown)
        return;
    m_shown = watched;
    // Deleting a layout item leaves its widget alive as a child of this box, so each row's labels
    // are deleted first, then their items, then the row itself, which is its own layout item.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *part = row->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item;
    }
    for (const RecordingSource &source : watched) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        // The name gives way to the state, which stays whole on one line at the trailing edge.
        auto *name = new ElidingLabel(Qt::ElideMiddle, this);
        name->setFullText(QFileInfo(source.path).fileName());
        Style::apply(name, Style::TextStyle::caption);
        name->setObjectName(QStringLiteral("watched-folder-name"));
        auto *state = new SymbolTextLabel(Style::TextStyle::caption, !source.lastError, this);
        state->setObjectName(QStringLiteral("watched-folder-state"));
        if (source.lastError) {
            state->setSymbol(QStringLiteral("exclamationmark.triangle"));
            Style::makeWarning(state);
        }
        state->setText(stateText(source));
        state->setOneLine();
        // Only the name stretches, so it takes the width the state leaves.
        row->addWidget(name, 1);
        row->addWidget(state);
        m_rows->addLayout(row);
    }
}

void WatchedFoldersStatusBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read from the palette at each paint, so the tint follows a change of palette.
    QColor background = Style::accent(palette());
    background.setAlphaF(0.08);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(box, background);
}
