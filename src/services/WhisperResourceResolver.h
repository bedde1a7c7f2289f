#pragma once

#include "WhisperModel.h"

#include <QString>
#include <QStringList>

// Finds what a run of the whisper tool needs and owns the folder layout of model files.
class WhisperResourceResolver {
public:
    // The application's own folder ("Quorvane" in the per-user data folder). Creates nothing.
    static QString applicationSupportURL();

    // The three places a model's file may be, in lookup order, without looking at the disk: the current file
    // in our "Models" folder, then the older file in the older model folder and in the home folder's
    // ".cache/whisper".
    static QStringList modelCandidateURLs(WhisperModel model);

private:
    // Earlier versions kept their model files here, below the home folder; files left there still count.
    static QString legacyModelDirectoryURL();
};
