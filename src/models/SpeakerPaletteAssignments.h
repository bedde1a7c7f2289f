#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Every speaker is drawn in one of eight palette slots (0 to 7) and keeps its slot through edits, renames
// and saves. Slots are keyed by canonical speaker label: the label under which a speaker is known in the
// document's speaker maps, while headings show the display name that `speakerNames` gives the label.
namespace SpeakerPaletteAssignments {

constexpr qint64 slotCount = 8;

// The label a speaker written in a heading is known by: among the labels whose display name is exactly
// that speaker, the first in natural order; the written speaker itself when no label shows as it.
QString canonicalIdentity(const QString &writtenSpeaker, const QMap<QString, QString> &speakerNames);

// Whether a speaker's later turns list their label again.
enum class Repeats { kept, dropped };

// The canonical labels of the body's speaker-bearing blocks (section titles included), in body order, repeats
// kept or each label only where it first shows.
QStringList canonicalIdentities(const QString &body, const QMap<QString, QString> &speakerNames,
                                Repeats repeats = Repeats::kept);

// Exactly one slot for every identity: stored slots of present labels are kept when they are 0 to 7, the
// others take the lowest free slot in natural order of their labels, and once all eight are in use their
// overflow slot.
QMap<QString, qint64> reconciled(const QStringList &identities, const QMap<QString, qint64> &existing);

// FNV-1a (64-bit) of the label's UTF-8 bytes, modulo 8: the same on every machine and in every run.
qint64 stableOverflowSlot(const QString &label);

} // namespace SpeakerPaletteAssignments
