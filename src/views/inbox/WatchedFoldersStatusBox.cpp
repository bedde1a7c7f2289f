/*
 * Shows a panel with a fixed heading and one row per watched folder, the rows being rebuilt from
 * the list given to setSources. The box starts hidden, and from then on setSources decides whether
 * it is visible. m_shown keeps the list the rows were last built from, so an equal list causes no
 * rebuild.
 */
#include "views/inbox/WatchedFoldersStatusBox.h"

#include "views/widgets/ElidedLabel.h"
#include "views/widgets/Style.h"
#include "views/widgets/SymbolLabel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

WatchedFoldersStatusBox::WatchedFoldersStatusBox(QWidget *parent)
    : RoundedPanel(&Style::accentTint, Style::Radius::card, parent)
    , m_rows(new QVBoxLayout)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Style::margins(Style::Spacing::inset));
    layout->setSpacing(Style::Spacing::regular);
    auto *heading = new QHBoxLayout;
    auto *title = new SymbolLabel(Style::TextStyle::caption, SymbolLabel::Tone::plain, this);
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
    m_rows->setSpacing(Style::Spacing::regular);
    m_rows->setContentsMargins(0, 0, 0, 0);
    // m_rows was created without a parent; adding it here gives it to the panel's layout, which
    // then owns it.
    layout->addLayout(m_rows);
    hide();
}

QString WatchedFoldersStatusBox::stateText(const RecordingSource &source)
{
    // The error goes first, so a folder that was checked before and fails now shows the error and
    // not the earlier time.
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
    setVisible(!watched.isEmpty());
    // Only watched folders are compared, so a change to an unwatched one leaves the rows alone.
    // Visibility has been set by then and does not depend on this return.
    if (watched == m_shown)
        return;
    m_shown = watched;
    // takeAt only detaches an item, and the labels are children of the box, not of the row. They
    // must be deleted one by one before their row, or the old texts would stay on screen under the
    // new ones.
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
        row->setSpacing(Style::Spacing::regular);
        // The name gives way to the state, which stays whole on one line at the trailing edge.
        auto *name = new ElidedLabel(1, Qt::ElideMiddle, this);
        // Only the last part of the path is shown: "/media/Calls" reads "Calls".
        name->setText(QFileInfo(source.path).fileName());
        Style::apply(name, Style::TextStyle::caption);
        name->setObjectName(QStringLiteral("watched-folder-name"));
        const SymbolLabel::Tone tone = source.lastError ? SymbolLabel::Tone::warning : SymbolLabel::Tone::secondary;
        auto *state = new SymbolLabel(Style::TextStyle::caption, tone, this);
        state->setObjectName(QStringLiteral("watched-folder-state"));
        if (source.lastError)
            state->setSymbol(QStringLiteral("exclamationmark.triangle"));
        state->setText(stateText(source));
        state->setKeptWhole();
        row->addWidget(name, 1);
        row->addWidget(state);
        m_rows->addLayout(row);
    }
}
