#pragma once

#include <QDateTime>
#include <QString>

// The archive a screenshot starts from, made on the spot in a home folder of its own:
// - Documents/Meetings, remembered as an imported folder, with five meetings: "Weekly Sync" (spoken audio, a
//   caption and a chat file, and a saved transcript of four speakers with review bookmarks), "Design Review"
//   (two participant tracks and a video file), "Customer Call" (spoken audio, not transcribed), "All Hands"
//   (a video with speech only) and "Notes Only" (a chat file and no media);
// - three people in the People catalog, two of them linked to speakers of the Weekly Sync transcript;
// - the included sample, installed, with its transcript.
class FixtureArchive {
public:
    enum class Contents {
        // Nothing at all: the first launch.
        empty,
        meetings,
    };

    // Every file below `home`; the speech comes from `speechCache`, made once per run.
    static void build(const QString &home, Contents contents, const QString &speechCache);

    // The folder of the meeting of that name.
    static QString meetingFolder(const QString &home, const QString &name);
    static QDateTime clock();
};
