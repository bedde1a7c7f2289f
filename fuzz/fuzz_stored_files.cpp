// Any bytes as one of the application's own stored files, which a crash, a full disk or another tool may have
// damaged; the first byte picks which: the people catalog, the automatic transcription queue or the recording
// index. Reading either refuses the text or gives a value that writes out and reads back as itself, and the
// catalog's questions answer on whatever it holds.
#include "models/AutoTranscriptionQueue.h"
#include "models/JsonReader.h"
#include "models/PersonCatalog.h"
#include "models/RecordingIndex.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QByteArray &text)
{
    std::fprintf(stderr, "%s\ninput (%lld bytes):\n%s\n", what, static_cast<long long>(text.size()),
                 text.constData());
    std::abort();
}

// Written as the stores write it, read as they read it.
QJsonObject writtenAndRead(const QJsonObject &object)
{
    return parseJsonObject(QJsonDocument(object).toJson(QJsonDocument::Indented)).value_or(QJsonObject());
}

template <typename Value, typename Read, typename Write>
void checkRoundTrip(const QByteArray &text, Read read, Write write)
{
    const Result<QJsonObject> object = parseJsonObject(text);
    if (!object)
        return;
    const Result<Value> value = read(*object);
    if (!value)
        return;
    const Result<Value> again = read(writtenAndRead(write(*value)));
    if (!again || *again != *value)
        fail("the stored value does not read back as itself", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        checkRoundTrip<PersonCatalog>(text, &PersonCatalog::fromJson, [](const PersonCatalog &catalog) {
            // The questions the window asks of the catalog it holds; merges of a hand-edited file may run in circles.
            QList<QUuid> ids;
            for (const Person &person : catalog.people)
                ids.append(person.id);
            (void)catalog.resolutions(ids);
            (void)catalog.activePeople(QStringLiteral("a"));
            const QMap<QString, QUuid> links =
                ids.isEmpty() ? QMap<QString, QUuid>() : QMap<QString, QUuid>{{QStringLiteral("Speaker 1"), ids.first()}};
            (void)catalog.rankedPeople(links, QStringLiteral("a"));
            return catalog.toJson();
        });
        break;
    case 1:
        checkRoundTrip<AutoTranscriptionQueueSnapshot>(text, &AutoTranscriptionQueueSnapshot::fromJson,
                                                       [](const AutoTranscriptionQueueSnapshot &queue) { return queue.toJson(); });
        break;
    default:
        checkRoundTrip<RecordingIndex>(text, &recordingIndexFromJson, &recordingIndexToJson);
        break;
    }
    return 0;
}
