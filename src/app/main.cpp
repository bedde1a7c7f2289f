#include "HeapRetention.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    retainLargeHeapBlocks();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationName(QStringLiteral("Quorvane"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvane"));
    window.resize(960, 720);
    window.show();
    return QApplication::exec();
}
