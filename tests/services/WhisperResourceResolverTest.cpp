#include "ApplicationSupport.h"
#include "WhisperResourceResolver.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(WhisperResourceResolver, ApplicationFolderIsTheDataFolderAndIsNotCreated)
{
    const QString folder = WhisperResourceResolver::applicationSupportURL();
    EXPECT_EQ(folder, applicationSupportFolder());
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Quorvane")));
    EXPECT_TRUE(folder.startsWith(QDir::homePath()));
}

TEST(WhisperResourceResolver, ModelCandidatesInLookupOrder)
{
    const QString home = QDir::homePath();
    const QString models = applicationSupportFolder() + QStringLiteral("/Models/");
    EXPECT_EQ(WhisperResourceResolver::modelCandidateURLs(WhisperModel::fastEnglish),
              (QStringList{models + QStringLiteral("ggml-tiny.en-q5_1.bin"),
                           home + QStringLiteral("/Library/Application Support/Quorvane/Models/ggml-base.en.bin"),
                           home + QStringLiteral("/.cache/whisper/ggml-base.en.bin")}));
    EXPECT_EQ(WhisperResourceResolver::modelCandidateURLs(WhisperModel::multilingualQuality),
              (QStringList{models + QStringLiteral("ggml-small-q5_1.bin"),
                           home + QStringLiteral("/Library/Application Support/Quorvane/Models/ggml-base.bin"),
                           home + QStringLiteral("/.cache/whisper/ggml-base.bin")}));
    EXPECT_FALSE(QDir(applicationSupportFolder()).exists());
}
