#pragma once

#include <QString>
#include <QStringList>

#include <TopoDS_Shape.hxx>

namespace velto::test {

// The folder of real STEP files written by other CAD systems, beside the
// repository; empty when it is not there (a bare clone).
QString realStepDir();
// Every .step/.stp file of that folder, sorted by name.
QStringList realStepFiles();

// Skips the current test when the real files are not beside the repository.
#define VELTO_REQUIRE_REAL_STEP_FILES()                                                                                \
    do {                                                                                                               \
        if (::velto::test::realStepDir().isEmpty())                                                                    \
            GTEST_SKIP() << "the shared STEP test files are not beside the repository";                                \
    } while (false)

} // namespace velto::test
