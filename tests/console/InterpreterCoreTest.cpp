#include "console/CommandInterpreter.h"
#include "core/PartIndex.h"

#include "tests/support/ShapeFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString expectedHelp()
{
    QFile file(velto::test::sourceDir() + QStringLiteral("/tests/console/data/help-expected.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

TEST(InterpreterHelp, MatchesTheReviewedTextLineForLine)
{
    const QStringList expected = expectedHelp().split(QLatin1Char('\n'));
    ASSERT_EQ(expected.size(), 79);
    velto::ModelIndex model;
    CommandInterpreter interpreter(&model, nullptr, nullptr, nullptr, nullptr);
    for (const QString& line :
        { QStringLiteral("help"), QStringLiteral("  HELP   me "), QStringLiteral("Help\tall") }) {
        const QStringList actual = interpreter.execute(line).split(QLatin1Char('\n'));
        ASSERT_EQ(actual.size(), expected.size()) << line.toStdString();
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    }
    EXPECT_FALSE(CommandInterpreter::helpText().endsWith(QLatin1Char('\n')));
}

} // namespace
