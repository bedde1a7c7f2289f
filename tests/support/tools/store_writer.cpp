// Writes to one store of an archive folder from a process of its own, for the tests that race two processes
// on that store:
//
//   store_writer people|statuses|save-queue|load-queue FOLDER COUNT [TAG]
//
// Exits 0 when every change landed, 1 when some failed or were lost, 2 for a malformed command line. Says
// "writing" on its output as it starts to write, so that a test can time a kill from there rather than from a
// process start that a busy machine makes slow.

#include "StoreWriters.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool counted = false;
    const int count = arguments.value(3).toInt(&counted);
    if (arguments.size() < 4 || !counted)
        return 2;
    const QString &kind = arguments.at(1);
    const QString &folder = arguments.at(2);
    const QString tag = arguments.value(4);
    int failures = 0;
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    if (kind == u"people")
        failures = createPeople(folder, count, tag);
    else if (kind == u"statuses")
        failures = storeRecordingStatuses(folder, count, tag);
    else if (kind == u"save-queue")
        failures = saveGrowingQueue(folder, count);
    else if (kind == u"load-queue")
        failures = loadQueue(folder, count);
    else
        return 2;
    return failures == 0 ? 0 : 1;
}
