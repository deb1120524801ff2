// `cmake --install` of this very build into a prefix of its own: the programs
// land where a user looks for them, and the translation loader, started from
// the installed program's folder, finds the installed Japanese texts there.
#include "app/TsTranslator.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using velto::test::tempPath;

TEST(InstalledTree, HoldsTheProgramsAndTheTranslationTheyFindFromTheirFolder)
{
    const QString prefix = tempPath("prefix");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QString::fromUtf8(velto::build::cmakeCommand()),
        { QStringLiteral("--install"), QString::fromUtf8(velto::build::binaryDir()), QStringLiteral("--prefix"),
            prefix });
    ASSERT_TRUE(install.waitForFinished(300000)) << "cmake --install did not end";
    ASSERT_EQ(install.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString bin = prefix + QStringLiteral("/bin");
    for (const char* program : { "velto", "velto-headless" }) {
        const QFileInfo installed(bin + QLatin1Char('/') + QLatin1String(program));
        EXPECT_TRUE(installed.isFile() && installed.isExecutable()) << program;
    }

    TsTranslator translator;
    ASSERT_TRUE(loadFirstTsFile(translator, tsTranslationCandidates(bin)));
    EXPECT_EQ(translator.translate("MainWindow", "DIMENSION").toStdString(), "寸法");
}
