#pragma once

#include "models/Error.h"
#include "models/MeetingRecording.h"
#include "models/RecordingSource.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

class RecordingFolderParser;
struct RecordingInboxScanResult;

// One poll of a watched folder: which of its recordings are new and have stopped changing. A scan only reads
// the folder and keeps nothing; the caller carries the fingerprints from one scan of a source to the next and
// records what became known.
class RecordingInboxScanner {
public:
    // The state of one recording at one scan.
    struct Fingerprint {
        // The sum of its files' sizes, held at the largest value rather than wrapping around.
        qint64 byteCount = 0;
        // Its newest file change, or the recording's `importedAt` when no file reports one.
        QDateTime newestModificationDate;
        // When a scan first found the recording in this state, by the scans' own clock. Not part of the state:
        // two fingerprints that differ only here are equal.
        QDateTime seenSince;

        bool operator==(const Fingerprint &other) const
        {
            return byteCount == other.byteCount && newestModificationDate == other.newestModificationDate;
        }
    };

    // How long a recording must have stayed unchanged before it counts as stable.
    double stabilityInterval = 8;

    // Parses the folder of `source` and sorts its recordings into known ones and new ones; a new recording
    // is stable when `previousFingerprints` holds the same fingerprint for it and it has not changed for at
    // least `stabilityInterval` seconds before `now`: since its newest file change, or since a scan first found
    // it in this state when that came earlier, as it does for files dated ahead of this computer's clock.
    // Fails with the parser's failure.
    Result<RecordingInboxScanResult> scan(const RecordingSource &source, const RecordingFolderParser &parser,
                                          const QHash<QString, Fingerprint> &previousFingerprints,
                                          const QDateTime &now) const;
    // The same for recordings of the source's folder already parsed, in the parser's order, so a caller that
    // needs the parse for more than the scan reads the folder once.
    RecordingInboxScanResult scan(const RecordingSource &source, const QList<MeetingRecording> &recordings,
                                  const QHash<QString, Fingerprint> &previousFingerprints, const QDateTime &now) const;

    // Describes a recording's files by size and file identity, not by name, so it stays recognisable after
    // its files or folder are renamed: one "byte count:identity" part per file, sorted, joined with "|".
    static QString recordingSignature(const MeetingRecording &recording);
    // The form older versions stored: the lower-cased file name and ":" in front of each part. Only ever
    // compared with stored signatures, never stored.
    static QString legacyRecordingSignature(const MeetingRecording &recording);

    static Fingerprint fingerprint(const MeetingRecording &recording);
    static QDateTime newestModificationDate(const MeetingRecording &recording);
};

// The outcome of one scan; every map is keyed by recording identifier and holds every recording parsed.
struct RecordingInboxScanResult {
    // New to the source and stable at this scan. Never shares an identifier with `recognizedRecordingIDs`.
    QSet<QString> stableNewRecordingIDs;
    // Known to the source by identifier or by signature.
    QSet<QString> recognizedRecordingIDs;
    QHash<QString, RecordingInboxScanner::Fingerprint> fingerprints;
    // The current form only.
    QHash<QString, QString> signatures;
    QHash<QString, MeetingRecording> recordings;

    bool operator==(const RecordingInboxScanResult &) const = default;
};
