#pragma once

#include "models/WhisperCommandConfiguration.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the user is told about the whisper tool that transcription would run: where it is and which version
// it says it is, or where it was looked for when there is none.
struct WhisperToolDescription {
    // None when no tool was found.
    std::optional<QString> executablePath;
    // The tool's own words for its version ("whisper.cpp version: 1.9.3"); empty when it gave none.
    QString version;
    // Every place the tool is looked for, in lookup order.
    QStringList searchedPaths;
    // Where the README tells how to set the tool up, for when there is none.
    QString setUpGuidance;

    bool operator==(const WhisperToolDescription &) const = default;

    // Runs the tool, when there is one, with "--version" and waits for its answer, a few seconds at most: for
    // a worker thread, never the main thread.
    static WhisperToolDescription inspect(const std::optional<WhisperCommandConfiguration> &tool,
                                          const QStringList &searchedPaths, const QString &setUpGuidance);

    // One paragraph for the settings: the tool's path and version, or that none was found, where it was
    // looked for and where the README tells how to set it up.
    QString text() const;
};
