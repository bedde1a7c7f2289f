/*
 * Checks the sentence that tells the user which transcription tool is in use, or where one was
 * looked for. One table covers a tool that reports its version, one that does not, and no tool at
 * all, and each case goes through inspect() and then text().
 */
#include "services/WhisperToolDescription.h"

#include "RealWhisperTool.h"
#include "WhisperStandIn.h"

#include <gtest/gtest.h>

// Where the tool was found, nothing needs setting up: only a missing tool sends the user to the README.
TEST(WhisperToolDescriptionTest, TheToolIsAskedItsVersionOrTheSearchIsDescribed)
{
    const QString guidance = QStringLiteral("The section “The whisper tool” of /opt/doc/README.md says how to set it up.");
    const QStringList searched{QStringLiteral("/opt/a/whisper-cli"), QStringLiteral("/usr/bin/whisper-cli")};
    struct Case {
        const char *name;
        std::optional<WhisperCommandConfiguration> tool;
        QString version;
        QString text;
    };
    const QString real = realWhisperToolPath();
    // The first tool is given an empty model path, so asking for the version must work without a
    // model. An unknown version stays an empty string in the field and is put into words only in
    // the text.
    const Case cases[] = {
        {"the tool this build made", realWhisperConfiguration(QString(), WhisperModel::fastEnglish),
         QStringLiteral("whisper.cpp version: 1.9.3"),
         QStringLiteral("Transcription tool: %1 (whisper.cpp version: 1.9.3).").arg(real)},
        // An older tool refuses the option with its usage and a failing status.
        {"a tool without a version", WhisperCommandConfiguration{whisperStandInPath(), {}, {}, {}, std::nullopt},
         QString(), QStringLiteral("Transcription tool: %1 (its version unknown).").arg(whisperStandInPath())},
        {"no tool", std::nullopt, QString(),
         QStringLiteral("Transcription tool not found. whisper-cli was looked for at: /opt/a/whisper-cli, "
                        "/usr/bin/whisper-cli. ")
             + guidance},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The searched paths and the guidance are handed over in every case, but the expected
        // texts use them only when there is no tool.
        const WhisperToolDescription description = WhisperToolDescription::inspect(testCase.tool, searched, guidance);
        EXPECT_EQ(description.executablePath,
                  testCase.tool ? std::optional(testCase.tool->executablePath) : std::nullopt);
        EXPECT_EQ(description.version, testCase.version);
        EXPECT_EQ(description.searchedPaths, searched);
        EXPECT_EQ(description.text(), testCase.text);
    }
}
