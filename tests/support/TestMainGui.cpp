// Test main for tests that build widgets or paint.
#include "tests/support/TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    velto::test::prepareProcessEnvironment();
    QApplication app(argc, argv);
    velto::test::prepareApplication();
    ::testing::InitGoogleTest(&argc, argv);
    velto::test::installTestListener();
    const int status = RUN_ALL_TESTS();
    velto::test::printChildReports();
    return status;
}
