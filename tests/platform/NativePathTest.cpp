#include "NativeTreeRemoval.h"
#include "QStringPrinting.h"
#include "StandInWorkspace.h"
#include "platform/FileContents.h"
#include "platform/FileIdentity.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/PathForTextReaders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names as a folder may hold them: UTF-8, and bytes that are not (Latin-1, cut sequences, encoded surrogates,
// overlong forms), each of which must lead back to the same bytes.
TEST(NativePath, EveryByteSequenceComesBackFromItsText)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        // The text where it is the plain UTF-8 decoding; none where bytes had to be kept.
        std::optional<QString> text;
    };
    const QList<Case> cases = {
        {"ASCII", "/tmp/Recordings", QStringLiteral("/tmp/Recordings")},
        {"UTF-8", "/tmp/R\xc3\xa9union \xf0\x9f\x8e\xa4", QStringLiteral("/tmp/Réunion 🎤")},
        {"a leading byte-order mark", "\xef\xbb\xbfnotes", QString(QChar(0xFEFF)) + QStringLiteral("notes")},
        {"a replacement character itself", "\xef\xbf\xbd", QString(QChar::ReplacementCharacter)},
        {"Latin-1", "/tmp/Rec\xe9", std::nullopt},
        {"a cut sequence at the end", "caf\xc3", std::nullopt},
        {"a cut sequence before ASCII", "caf\xe2\x82x", std::nullopt},
        {"an encoded surrogate", "\xed\xb3\xa9", std::nullopt},
        {"an overlong slash", "a\xc0\xaf" "b", std::nullopt},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", std::nullopt},
        {"a character above U+FFFF then Latin-1", "\xf0\x9f\x98\x80\xe9", std::nullopt},
        {"every high byte", [] {
             QByteArray all;
             for (int byte = 0x80; byte <= 0xFF; ++byte)
                 all += char(byte);
             return all;
         }(), std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QString text = pathFromNative(test.bytes);
        EXPECT_EQ(nativePath(text), test.bytes);
        EXPECT_EQ(holdsUndecodedBytes(text), !test.text);
        if (test.text) {
            EXPECT_EQ(text, *test.text);
        }
        const QUrl url = fileURL(text);
        EXPECT_EQ(pathFromFileURL(QUrl::fromEncoded(url.toEncoded(), QUrl::StrictMode)), text) << url.toEncoded().toStdString();
    }
}

TEST(NativePath, FileURLsKeepTheBytesTheDesktopSends)
{
    // A desktop chooser or a drop hands "Rec\xe9" over percent-encoded, as it is.
    const QUrl chosen = QUrl::fromEncoded("file:///tmp/Rec%E9/Caf%C3%A9%20notes", QUrl::StrictMode);
    EXPECT_EQ(nativePath(pathFromFileURL(chosen)), QByteArray("/tmp/Rec\xe9/Caf\xc3\xa9 notes"));
    EXPECT_EQ(fileURL(pathFromFileURL(chosen)).toEncoded(), QByteArray("file:///tmp/Rec%E9/Caf%C3%A9%20notes"));
    EXPECT_EQ(pathFromFileURL(QUrl(QStringLiteral("https://example.com/Rec"))), QString());
    // An ordinary path has the URL it always had.
    const QString ordinary = QStringLiteral("/tmp/a b#?%/Réunion (1)");
    EXPECT_EQ(fileURL(ordinary), QUrl::fromLocalFile(ordinary));
}

// A folder named in Latin-1 is listed, and what is listed can be read, written, examined and handed to a
// program, with the names as they are on disk.
TEST(NativePath, AFolderNamedInLatin1IsListedReadWrittenAndHandedOn)
{
    StandInWorkspace standIn; // a private runtime folder of its own for the link
    QTemporaryDir root;
    const NativeTreeRemoval removal(root.path());
    const QByteArray nativeRoot = nativePath(root.path());
    ASSERT_EQ(::mkdir((nativeRoot + "/Rec\xe9").constData(), 0700), 0);
    const QString folder = root.path() + QLatin1Char('/') + pathFromNative("Rec\xe9");
    const QString file = folder + QLatin1Char('/') + pathFromNative("Caf\xe9.txt");

    ASSERT_TRUE(writeFileAtomically(file, "notes", FileUse::handedOn));
    ASSERT_TRUE(writeFileAtomically(folder + QStringLiteral("/new/deeper.txt"), "made"));
    struct stat status {};
    EXPECT_EQ(::stat((nativeRoot + "/Rec\xe9/Caf\xe9.txt").constData(), &status), 0) << "written under its real name";
    EXPECT_EQ(visibleEntryNames(root.path()).value_or(QStringList()), QStringList{pathFromNative("Rec\xe9")});
    EXPECT_EQ(visibleEntryNames(folder).value_or(QStringList()),
              (QStringList{pathFromNative("Caf\xe9.txt"), QStringLiteral("new")}));
    EXPECT_EQ(readFileContents(file).value_or(QByteArray()), QByteArray("notes"));
    EXPECT_TRUE(pathExists(file));
    EXPECT_TRUE(fileIdentity(folder));
    EXPECT_TRUE(fileModificationDate(file));

    // A link to it is written through, and stays a link.
    const QString link = root.filePath(QStringLiteral("link.txt"));
    ASSERT_EQ(::symlink(nativePath(file).constData(), nativePath(link).constData()), 0);
    ASSERT_TRUE(writeFileAtomically(link, "through the link", FileUse::handedOn));
    EXPECT_EQ(readFileContents(file).value_or(QByteArray()), QByteArray("through the link"));
    EXPECT_EQ(::lstat(nativePath(link).constData(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));

    // A program gets a name it can open, which is gone again with the handle.
    QString handedOn;
    {
        const Result<PathForTextReaders> argument = PathForTextReaders::of(file);
        ASSERT_TRUE(argument) << argument.error().message.toStdString();
        handedOn = argument->path();
        EXPECT_FALSE(holdsUndecodedBytes(handedOn));
        EXPECT_TRUE(handedOn.endsWith(QStringLiteral(".txt")));
        QFile viaQt(handedOn);
        ASSERT_TRUE(viaQt.open(QIODevice::ReadOnly)) << "Qt's own file classes, as a child's arguments, reach it";
        EXPECT_EQ(viaQt.readAll(), QByteArray("through the link"));
    }
    EXPECT_FALSE(pathExists(handedOn));
    EXPECT_EQ(standIn.privateFolderEntries(), QStringList());
    const QString plain = root.filePath(QStringLiteral("plain.txt"));
    EXPECT_EQ(PathForTextReaders::of(plain).value().path(), plain) << "a UTF-8 path is handed on as it is";
}

} // namespace
