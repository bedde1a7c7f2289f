/*
 * Runs the tests inside a QCoreApplication, preparing the environment first and ending with a
 * failure when no home folder could be made.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test program without widgets starts here.
int main(int argc, char *argv[])
{
    if (!prepareTestEnvironment().isValid())
        return EXIT_FAILURE;
    QCoreApplication application(argc, argv);
    nameTestApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
