// Test main for tests that need only Qt Core.
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    velto::test::prepareProcessEnvironment();
    QCoreApplication app(argc, argv);
    velto::test::prepareApplication();
    ::testing::InitGoogleTest(&argc, argv);
    velto::test::installTestListener();
    const int status = RUN_ALL_TESTS();
    velto::test::printChildReports();
    return status;
}
