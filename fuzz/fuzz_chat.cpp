// Any bytes as a meeting chat log. The parse either finds the file empty or gives numbered entries whose times are
// canonical; read line by line, every line of the file is in exactly one entry, in order, each message as it was
// written: a line that gives its message itself ("10:02 Ana: hi"), or a sender's line with the lines of its
// message under it. Saved with Windows line ends, the file reads the same.
#include "SourceArtifactFuzzing.h"

#include <QHash>

namespace {

QStringList trimmedLines(const QString &text)
{
    QStringList kept;
    for (const QString &line : splitLines(text)) {
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            kept.append(trimmed);
    }
    return kept;
}

// Whether the entries from `entry` on account for the lines from `line` on: each entry one line that ends with
// its text, or a line and the lines under it that are its text.
bool accountsForLines(const QList<SourceArtifactEntry> &entries, qsizetype entry, const QStringList &lines, qsizetype line,
                      QHash<QPair<qsizetype, qsizetype>, bool> &known)
{
    if (entry == entries.size())
        return line == lines.size();
    if (line == lines.size())
        return false;
    const auto key = qMakePair(entry, line);
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    const QString &text = entries.at(entry).text;
    bool accounted = lines.at(line).endsWith(text) && accountsForLines(entries, entry + 1, lines, line + 1, known);
    const qsizetype textLines = text.count(QLatin1Char('\n')) + 1;
    if (!accounted && line + 1 + textLines <= lines.size()
        && lines.mid(line + 1, textLines).join(QLatin1Char('\n')) == text)
        accounted = accountsForLines(entries, entry + 1, lines, line + 1 + textLines, known);
    known.insert(key, accounted);
    return accounted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QStringList failures{QStringLiteral("This source file is empty.")};
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<SourceArtifactEntry> entries =
        fuzzing::checkParse(data, size, QStringLiteral("txt"), SourceArtifactKind::chat, failures, false);
    if (entries.isEmpty())
        return 0;
    for (const SourceArtifactEntry &entry : entries) {
        if (entry.text.trimmed().isEmpty() && !entry.author)
            fuzzing::fail("an entry says nothing and names nobody", input);
    }

    // Only the byte-order mark that opens the file goes: a second one is a character of its text.
    QString text = SourceArtifactParser::utf8Text(input).value_or(QString());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // A log in the transcript body format reads as turns, whose texts keep their empty lines.
    if (!SourceArtifactParser::bodyFormatHeadings(input)) {
        QHash<QPair<qsizetype, qsizetype>, bool> known;
        if (!accountsForLines(entries, 0, trimmedLines(text), 0, known))
            fuzzing::fail("the entries lose, repeat or change lines of the log", input);
    }

    if (!input.contains('\r')) {
        QByteArray windows = input;
        windows.replace("\n", "\r\n");
        const Result<QList<SourceArtifactEntry>> again =
            SourceArtifactParser().parse(windows, QStringLiteral("txt"), SourceArtifactKind::chat);
        if (!again || *again != entries)
            fuzzing::fail("the log reads otherwise with Windows line ends", input);
    }
    return 0;
}
