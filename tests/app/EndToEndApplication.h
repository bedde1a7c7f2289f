#pragma once

#include "ApplicationFixture.h"
#include "FakePlatformPort.h"
#include "MeetingFolders.h"

#include <QString>

#include <chrono>
#include <memory>

class QListView;
class MainWindow;

// The whole application in a home of its own, as a user meets it: the real window, view model, stores,
// transcription service (the whisper stand-in as the configured tool, with an installed English model) and
// diarization engine; the choosers and save panels answer from the test's queue. Runs can follow one
// another over the same home, as a user quits and starts the application again.
class EndToEndApplication {
public:
    explicit EndToEndApplication(std::chrono::milliseconds watchInterval = std::chrono::seconds(4));

    // Starts a run and waits for the main window to be active with its remembered folders listed.
    QuorvaneApp &start();
    // Quits the running application, as the user does, and waits for its work to stop.
    void quit();

    QuorvaneApp &app() const { return *m_app; }
    MainWindow &window() const;

    // The inbox's list of recordings, once it is on screen.
    QListView *recordingList() const;
    // Opens a recording from the inbox by a click on its card.
    void openFromInbox(const QString &folderName) const;
    // Waits until the window shows the saved transcript of the folder.
    bool waitForTranscriptOf(const QString &folderName, int timeoutMs = 60000) const;
    // Goes back from an open recording to the inbox with the toolbar's button.
    void backToRecordings() const;

    ApplicationFixture fixture;
    std::shared_ptr<FakePlatformPort> platform = std::make_shared<FakePlatformPort>();
    MeetingFolders folders;

private:
    std::unique_ptr<QuorvaneApp> m_app;
};
