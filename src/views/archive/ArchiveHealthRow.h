#pragma once

#include "models/ArchiveHealth.h"
#include "views/archive/HealthBadge.h"

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <optional>

// One card of the archive health screen's record list: a saved transcript record, its health as three
// badges, what is wrong in plain words, and the repairs that fit its state. The record delegate paints it. It
// reads the record where the record is kept, the list's model or the value its role gave, for as long as it is kept.
struct ArchiveHealthRow {
    enum class Action { revealRecord, open, revealMedia, locateMedia };
    // Every card is measured whenever the records change: its buttons are listed without the heap.
    using Actions = QVarLengthArray<Action, 3>;

    const ArchiveHealthItem &item;

    bool isInvalid() const { return item.transcriptHealth == ArchiveTranscriptHealth::invalid; }
    QString iconSymbol() const;
    QString recordFileName() const;
    // "Updated " and the record's date; none when its date is unknown.
    std::optional<QString> updatedLine() const;
    QList<HealthBadge> badges() const;
    // The repairs, in the order their buttons stand.
    Actions actions() const;
    // What the card says beyond its title, for assistive technology.
    QString accessibleDescription() const;

    // "Media reachable", "2 reachable · 1 missing", ...: the media badge's title.
    static QString mediaTitle(const ArchiveHealthItem &item);
    // What is wrong, or what to expect; none when there is nothing to say.
    static std::optional<QString> explanation(const ArchiveHealthItem &item);
    static QString actionText(Action action);
    static QString actionHelp(Action action);
};
