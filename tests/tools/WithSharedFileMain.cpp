// velto-with-shared-file: runs a test that is a program of its own (the MCP
// client sessions in node) on one file of the shared test data, with the rule
// every test program follows: when the data's folder is missing the test is
// skipped with a notice that names it (exit status 77, which CTest reports as
// skipped), and under CI it fails.
//
//   velto-with-shared-file step/ANC101.stp node client.mjs velto {}
//
// Each argument "{}" becomes the file's absolute path.
#include "tests/support/TestData.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSkipped = 77;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: velto-with-shared-file <folder>/<file> <program> [arguments, {} for the file]\n");
        return 2;
    }
    const QString relative = QString::fromLocal8Bit(argv[1]);
    const QString folder = relative.section(QLatin1Char('/'), 0, 0);
    const QString folderPath = QDir(velto::test::testDataDir()).filePath(folder);
    if (!QFileInfo(folderPath).isDir()) {
        std::printf("%s\n", velto::test::missingSharedFilesNotice(folder).c_str());
        std::fflush(stdout);
        return velto::test::sharedFilesRequired() ? 1 : kSkipped;
    }
    const QString file = QDir(velto::test::testDataDir()).filePath(relative);
    if (!QFileInfo(file).isFile()) {
        // The folder is there: a file missing from it is a fault of the data.
        std::fprintf(stderr, "velto-with-shared-file: no file %s\n", qPrintable(file));
        return 1;
    }
    std::vector<std::string> arguments;
    for (int i = 2; i < argc; ++i)
        arguments.emplace_back(std::string(argv[i]) == "{}" ? file.toStdString() : std::string(argv[i]));
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    std::fflush(stdout);
    execvp(pointers.front(), pointers.data());
    std::perror(pointers.front());
    return 1;
}
