#include "TestEnvironment.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>

// The widget tests start here: a real QApplication on the offscreen platform, in US English, so texts,
// numbers and dates read the same on every machine.
int main(int argc, char *argv[])
{
    if (!prepareTestEnvironment().isValid())
        return EXIT_FAILURE;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);
    nameTestApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
