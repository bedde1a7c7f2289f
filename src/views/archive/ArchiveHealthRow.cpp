/*
 * Works out what one card of the record list says: badges, file name, date line, explanation and
 * repair actions, each computed afresh from the item the row refers to. Nothing is stored between
 * calls, so the item has to outlive the row. The media wording, the playback badge and the media
 * repairs rest on the same two counts of reachable and missing references, which keeps text and
 * buttons in agreement. Whether the transcript is invalid decides the rest: it narrows the repairs
 * to one and switches the wording.
 */
#include "views/archive/ArchiveHealthRow.h"

#include "views/widgets/LocalFormats.h"
#include "views/widgets/MissingMediaTitle.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A reference counts as reachable when it carries a URL. The disk is not asked here, so the count
// is as old as the item itself.
qsizetype reachableCount(const ArchiveHealthItem &item)
{
    return std::ranges::count_if(item.mediaReferences, [](const auto &reference) { return reference.url.has_value(); });
}

// Counted in place: the cards ask on every measure and paint, and the item's lists are built anew each time.
qsizetype missingCount(const ArchiveHealthItem &item)
{
    // Three references, two of them with a URL, give 3 - 2 = 1. An item without references gives
    // 0.
    return item.mediaReferences.size() - reachableCount(item);
}

HealthBadge transcriptBadge(const ArchiveHealthRow &row)
{
    if (row.isInvalid())
        return {QStringLiteral("Transcript invalid"), QStringLiteral("exclamationmark.triangle.fill"),
                HealthBadge::Tone::warning};
    return {QStringLiteral("Transcript readable"), QStringLiteral("checkmark.circle.fill"), HealthBadge::Tone::positive};
}

// The symbol follows the item's media health and the tone follows the count. With two references
// reachable and one missing under `reachable`, the drive symbol stays but the tone turns to
// warning.
HealthBadge mediaBadge(const ArchiveHealthItem &item)
{
    const QString title = ArchiveHealthRow::mediaTitle(item);
    switch (item.mediaHealth) {
    case ArchiveMediaHealth::reachable:
        return {title, QStringLiteral("externaldrive.fill.badge.checkmark"),
                missingCount(item) == 0 ? HealthBadge::Tone::positive : HealthBadge::Tone::warning};
    case ArchiveMediaHealth::missing:
        return {title, missingMediaSymbol(), HealthBadge::Tone::warning};
    case ArchiveMediaHealth::notReferenced: return {title, QStringLiteral("minus.circle"), HealthBadge::Tone::neutral};
    case ArchiveMediaHealth::unknown: break;
    }
    return {title, QStringLiteral("questionmark.circle"), HealthBadge::Tone::neutral};
}

// One reachable reference is enough, so an item with one file present and two missing still reads
// "Playback available" while its media badge warns.
HealthBadge playbackBadge(const ArchiveHealthItem &item)
{
    if (reachableCount(item) > 0)
        return {QStringLiteral("Playback available"), QStringLiteral("play.circle.fill"), HealthBadge::Tone::positive};
    return {QStringLiteral("Playback unavailable"), QStringLiteral("play.slash"), HealthBadge::Tone::neutral};
}

} // namespace

QString ArchiveHealthRow::iconSymbol() const
{
    return isInvalid() ? QStringLiteral("doc.badge.ellipsis") : QStringLiteral("doc.text.fill");
}

QString ArchiveHealthRow::recordFileName() const
{
    return QFileInfo(item.transcriptRecordURL).fileName();
}

std::optional<QString> ArchiveHealthRow::updatedLine() const
{
    if (!item.updatedAt)
        return std::nullopt;
    return QStringLiteral("Updated ") + LocalFormats::abbreviatedDateTime(*item.updatedAt);
}

// The order is kept by the callers: the delegate places the badges from left to right in it, and
// the accessible description reads them out in it.
QList<HealthBadge> ArchiveHealthRow::badges() const
{
    return {transcriptBadge(*this), mediaBadge(item), playbackBadge(item)};
}

// The list is never empty. A readable record with one file reachable and another missing gets
// open, reveal and locate, which just fills the three places `Actions` holds without the heap.
ArchiveHealthRow::Actions ArchiveHealthRow::actions() const
{
    // An unreadable record is never opened or changed: it can only be shown where it lies.
    if (isInvalid())
        return {Action::revealRecord};
    Actions actions{Action::open};
    if (reachableCount(item) > 0)
        actions.append(Action::revealMedia);
    if (missingCount(item) > 0)
        actions.append(Action::locateMedia);
    return actions;
}

// One part per line. An unknown date or an absent explanation leaves no blank line behind.
QString ArchiveHealthRow::accessibleDescription() const
{
    QStringList parts{recordFileName()};
    if (const std::optional<QString> updated = updatedLine())
        parts.append(*updated);
    for (const HealthBadge &badge : badges())
        parts.append(badge.title);
    if (const std::optional<QString> text = explanation(item))
        parts.append(*text);
    return parts.join(QLatin1Char('\n'));
}

QString ArchiveHealthRow::mediaTitle(const ArchiveHealthItem &item)
{
    switch (item.mediaHealth) {
    case ArchiveMediaHealth::reachable:
    case ArchiveMediaHealth::missing:
        // The shared wording is asked first; when it gives none, the plain "Media reachable"
        // stands in.
        return missingMediaTitle(reachableCount(item), missingCount(item)).value_or(QStringLiteral("Media reachable"));
    case ArchiveMediaHealth::notReferenced: return QStringLiteral("No media referenced");
    case ArchiveMediaHealth::unknown: break;
    }
    return QStringLiteral("Media unknown");
}

// The first case that fits wins. Missing media comes first but is passed over for an invalid
// record, whose text could not truthfully say that the transcript is still readable. The endings
// make 1 read "1 referenced media file is missing" and 2 read "2 referenced media files are
// missing".
std::optional<QString> ArchiveHealthRow::explanation(const ArchiveHealthItem &item)
{
    const qsizetype missing = missingCount(item);
    if (item.transcriptHealth != ArchiveTranscriptHealth::invalid && missing > 0)
        return QStringLiteral("The transcript is still readable. %1 referenced media file%2 missing; "
                              "choose Locate Media to relink one explicitly.")
            .arg(missing)
            .arg(missing == 1 ? QStringLiteral(" is") : QStringLiteral("s are"));
    if (item.invalidExplanation)
        return item.invalidExplanation;
    if (item.mediaHealth == ArchiveMediaHealth::notReferenced)
        return QStringLiteral("This readable transcript does not reference playback media. This is expected for "
                              "text-only transcripts.");
    return std::nullopt;
}

QString ArchiveHealthRow::actionText(Action action)
{
    switch (action) {
    case Action::revealRecord: return QStringLiteral("Reveal Record");
    case Action::open: return QStringLiteral("Open");
    case Action::revealMedia: return QStringLiteral("Reveal Media");
    case Action::locateMedia: return QStringLiteral("Locate Media…");
    }
    // Reached only by a value outside the enum's cases; with no `default` above, a compiler can
    // point out a case that was added and not handled.
    return {};
}

QString ArchiveHealthRow::actionHelp(Action action)
{
    switch (action) {
    case Action::revealRecord: return QStringLiteral("Reveal the unchanged transcript record in the file manager");
    case Action::open: return QStringLiteral("Open this saved transcript");
    case Action::revealMedia: return QStringLiteral("Reveal the first reachable media file in the file manager");
    case Action::locateMedia: return QStringLiteral("Choose a local media file to relink explicitly");
    }
    return {};
}
