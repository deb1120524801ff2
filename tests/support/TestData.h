#pragma once

#include <QString>
#include <QStringList>

#include <TopoDS_Shape.hxx>

#include <string>

namespace velto::test {

// The shared test data: a folder holding step/ (real STEP files written by
// other CAD systems) and step-extra/ (slow or fault-reproducing ones). It is
// ../shared/testdata beside the repository, or the folder that the
// environment variable VELTO_TEST_DATA names; it need not exist.
QString testDataDir();

// The folder of real STEP files (testDataDir()/step); empty when it is not
// there (a bare clone).
QString realStepDir();
// Every .step/.stp file of that folder, sorted by name.
QStringList realStepFiles();
// The folder of slow and fault-reproducing STEP files
// (testDataDir()/step-extra); empty when it is not there.
QString realStepExtraDir();

// Whether cases that need the shared files fail instead of skipping when the
// files are missing: under CI (CI=true), where a skip would hide that they
// never ran.
bool sharedFilesRequired();
// What a case that needs `folder` (a sub-folder of the test data, "step" or
// "step-extra") says when it is missing: the folder looked for and how to
// point the tests elsewhere.
std::string missingSharedFilesNotice(const QString& folder);

// The key under which a skipped case records the notice in the program's
// JSON report, where scripts/skipped_tests.py finds it.
constexpr const char* kSharedFilesProperty = "needs_shared_files";

// A case that needs the real files of step/ (or step-extra/) skips, with a
// notice that names the folder, when they are not there; under CI it fails.
// In a fixture's SetUp() it stops the case too.
#define VELTO_REQUIRE_SHARED_FOLDER(dir, folder)                                                                       \
    do {                                                                                                               \
        if ((dir).isEmpty()) {                                                                                         \
            const std::string veltoNotice = ::velto::test::missingSharedFilesNotice(QStringLiteral(folder));           \
            if (::velto::test::sharedFilesRequired())                                                                  \
                GTEST_FAIL() << veltoNotice;                                                                           \
            ::testing::Test::RecordProperty(::velto::test::kSharedFilesProperty, veltoNotice);                         \
            GTEST_SKIP() << veltoNotice;                                                                               \
        }                                                                                                              \
    } while (false)

#define VELTO_REQUIRE_REAL_STEP_FILES() VELTO_REQUIRE_SHARED_FOLDER(::velto::test::realStepDir(), "step")
#define VELTO_REQUIRE_REAL_STEP_EXTRA_FILES()                                                                          \
    VELTO_REQUIRE_SHARED_FOLDER(::velto::test::realStepExtraDir(), "step-extra")

} // namespace velto::test
