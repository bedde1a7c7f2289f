/*
 * Fixes the outward values tied to the Whisper models, the transcription languages and the import
 * modes: stored names, display texts, file names and download addresses. Stored names go out
 * through toStoredName and come back through fromStoredName or JsonReader, matched exactly. A
 * model leads to its file name, which ends its download address, and identifyWhisperModel goes the
 * other way, from a file name to the model.
 */
#include "models/JsonReader.h"
#include "models/WhisperModel.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

TEST(WhisperModel, CasesKeepTheirOrderAndStoredNames)
{
    // The vectors are compared position by position, so a case added, removed or moved in one of
    // these enums fails here until the list follows.
    EXPECT_EQ(allCases<WhisperModel>(),
              (std::vector{WhisperModel::fastEnglish, WhisperModel::multilingualQuality}));
    EXPECT_EQ(allCases<TranscriptionLanguage>(),
              (std::vector{TranscriptionLanguage::autoDetect, TranscriptionLanguage::english,
                           TranscriptionLanguage::chinese}));
    EXPECT_EQ(allCases<WatchedRootImportMode>(),
              (std::vector{WatchedRootImportMode::inboxOnly, WatchedRootImportMode::addAndTranscribe}));
    EXPECT_EQ(toStoredName(WhisperModel::multilingualQuality), QStringLiteral("multilingualQuality"));
    EXPECT_EQ(toStoredName(TranscriptionLanguage::autoDetect), QStringLiteral("autoDetect"));
    EXPECT_EQ(toStoredName(WatchedRootImportMode::addAndTranscribe), QStringLiteral("addAndTranscribe"));
}

TEST(WhisperModel, StoredNamesMatchOnlyExactly)
{
    EXPECT_EQ(fromStoredName<WhisperModel>(QStringLiteral("fastEnglish")), WhisperModel::fastEnglish);
    EXPECT_FALSE(fromStoredName<WhisperModel>(QStringLiteral("FastEnglish")));
    EXPECT_FALSE(fromStoredName<TranscriptionLanguage>(QStringLiteral("English")));
    EXPECT_FALSE(fromStoredName<WatchedRootImportMode>(QStringLiteral("inboxonly")));

    // The reader reports a bad value through failed() and not through what requiredEnum returns,
    // so the returned value is left unused. Only the capital M differs from the stored name, and
    // that is enough to fail.
    JsonReader reader(QJsonDocument::fromJson(R"({"model":"MultilingualQuality"})").object());
    reader.requiredEnum<WhisperModel>(QStringLiteral("model"));
    EXPECT_TRUE(reader.failed());
}

TEST(WhisperModel, TextsAndFiles)
{
    EXPECT_EQ(title(WhisperModel::fastEnglish), QStringLiteral("Fast English"));
    EXPECT_EQ(title(WhisperModel::multilingualQuality), QStringLiteral("Multilingual"));
    // The separator is a middle dot, two bytes in UTF-8, so the texts are compared as bytes. The
    // space after \xB7 also ends the escape: a hex digit right behind it would be taken into it.
    EXPECT_EQ(detail(WhisperModel::fastEnglish).toUtf8(), QByteArray("English only \xC2\xB7 31 MB"));
    EXPECT_EQ(detail(WhisperModel::multilingualQuality).toUtf8(),
              QByteArray("Required for Auto and Chinese \xC2\xB7 181 MB"));
    EXPECT_EQ(fileName(WhisperModel::fastEnglish), QStringLiteral("ggml-tiny.en-q5_1.bin"));
    EXPECT_EQ(fileName(WhisperModel::multilingualQuality), QStringLiteral("ggml-small-q5_1.bin"));
    EXPECT_EQ(legacyFileName(WhisperModel::fastEnglish), QStringLiteral("ggml-base.en.bin"));
    EXPECT_EQ(legacyFileName(WhisperModel::multilingualQuality), QStringLiteral("ggml-base.bin"));

    EXPECT_EQ(title(TranscriptionLanguage::autoDetect), QStringLiteral("Auto-detect"));
    EXPECT_EQ(title(TranscriptionLanguage::english), QStringLiteral("English"));
    EXPECT_EQ(title(TranscriptionLanguage::chinese), QStringLiteral("Chinese"));
    EXPECT_EQ(whisperCode(TranscriptionLanguage::autoDetect), QStringLiteral("auto"));
    EXPECT_EQ(whisperCode(TranscriptionLanguage::english), QStringLiteral("en"));
    EXPECT_EQ(whisperCode(TranscriptionLanguage::chinese), QStringLiteral("zh"));
}

TEST(WhisperModel, OnlyTheEnglishModelIsLimitedToEnglish)
{
    for (TranscriptionLanguage language : allCases<TranscriptionLanguage>()) {
        EXPECT_TRUE(supports(WhisperModel::multilingualQuality, language));
        // Compares two truths, so refusals are checked too: autoDetect and chinese must both give
        // false for fastEnglish.
        EXPECT_EQ(supports(WhisperModel::fastEnglish, language), language == TranscriptionLanguage::english);
    }
}

TEST(WhisperModel, DownloadAddressEndsInTheCurrentFile)
{
    for (WhisperModel model : allCases<WhisperModel>()) {
        const QUrl url = downloadURL(model);
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        // Ties the address to fileName, not legacyFileName: for fastEnglish the path must end in
        // "/resolve/main/ggml-tiny.en-q5_1.bin".
        EXPECT_TRUE(url.path().endsWith(QStringLiteral("/resolve/main/") + fileName(model)));
        EXPECT_EQ(url.query(), QStringLiteral("download=true"));
    }
}

TEST(WhisperModel, IdentifiesOnlyExactFileNames)
{
    // Current and legacy names lead to the same model. A change of case, a suffix, a leading space
    // or a folder in front makes the name unknown, so a caller holding a path has to pass its last
    // part alone.
    const std::pair<const char *, std::optional<WhisperModel>> cases[] = {
        {"ggml-tiny.en-q5_1.bin", WhisperModel::fastEnglish},
        {"ggml-base.en.bin", WhisperModel::fastEnglish},
        {"ggml-small-q5_1.bin", WhisperModel::multilingualQuality},
        {"ggml-base.bin", WhisperModel::multilingualQuality},
        {"GGML-BASE.BIN", std::nullopt},
        {"ggml-base.bin.part", std::nullopt},
        {" ggml-base.bin", std::nullopt},
        {"/models/ggml-base.bin", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(identifyWhisperModel(QString::fromLatin1(name)), expected) << name;
}
