// The summary Auto Dimension shows: what each step made, and each kind of
// remark once, in the interface's language, with parts named as the tree
// names them.
#include "app/AutoDimensionSummary.h"

#include "app/TsTranslator.h"
#include "tests/support/JapaneseText.h"
#include "tests/support/ScopedEnv.h"

#include <QCoreApplication>
#include <QHash>

#include <gtest/gtest.h>

namespace {

using Kind = AutoDimensionStep::Kind;

// Plate 0:1:1:2 with a fillet; two instances of one nut; a rod that touches
// nothing; a washer.
const QHash<QString, QString> kNames {
    { QStringLiteral("0:1:1:2"), QStringLiteral("plate") },
    { QStringLiteral("0:1:1:3"), QStringLiteral("nut #1") },
    { QStringLiteral("0:1:1:4"), QStringLiteral("nut #2") },
    { QStringLiteral("0:1:1:5"), QStringLiteral("rod %2") },
    { QStringLiteral("0:1:1:6"), QStringLiteral("washer") },
};

// An id that kNames lacks comes back unchanged, so a part the summary fails to name would show its
// raw id in the text. The name "rod %2" is there because it looks like a Qt placeholder: with
// chained arg() calls, a name put in first would have its %2 replaced by a later value.
QString nameOf(const QString& id)
{
    return kNames.value(id, id);
}

// One run over five parts, with remarks chosen to meet each way of folding: same sentence with
// different hole numbers, same sentence word for word, same sentence with different walls, and a
// text that is unknown and must pass through.
std::vector<AutoDimensionStep> assemblyRun()
{
    // Shared so that the four remarks are equal to the letter. Three on 0:1:1:3 and one on 0:1:1:4
    // fold into "4 times, on 2 parts: nut #1, nut #2".
    const QString offset = QStringLiteral("The points have no offset along the chosen direction");
    // Each row gives the kind, how many dimensions were made, on how many parts, whether the step
    // refused, the refusal's text, and the remarks as pairs of part id and text. The counts add up
    // to the total in the first line: 6 + 4 + 5 = 15.
    return {
        { Kind::Holes, 6, 1, false, QString(),
            { { "0:1:1:2", "Hole 2: no circular edge matches the pilot diameter" },
                { "0:1:1:2", "Hole 5: no circular edge matches the pilot diameter" } } },
        { Kind::Assembly, 4, 2, false, QString(),
            { { "0:1:1:5", "It has no planar contact with another part and was kept as a datum" } } },
        { Kind::Profile, 5, 3, false, QString(),
            { { "0:1:1:3", offset }, { "0:1:1:3", offset }, { "0:1:1:3", offset }, { "0:1:1:4", offset },
                { "0:1:1:2", "Wall 0:1:1:2/F17 is a rounded (fillet) edge: use blends dimension" },
                { "0:1:1:2", "Wall 0:1:1:2/F15 is a rounded (fillet) edge: use blends dimension" },
                { "0:1:1:6", "No machined profile recognized for 0:1:1:6: Outer profile has no measurable walls" } } },
        { Kind::Blends, 0, 0, false, QString(),
            { { "0:1:1:2", "fillet-group-E: no arc edge of radius 2.5 to anchor" },
                { "0:1:1:6", "Something no window knows about" } } },
        { Kind::Arrangement, 0, 0, false, QString(), {} },
    };
}

TEST(AutoDimensionSummary, SaysWhatEachStepMadeAndEachKindOfRemarkOnce)
{
    // Remarks stand in the order in which their kind first came up, and folded numbers keep their
    // order too: F17 before F15, not sorted. Blends and Arrangement made nothing and get no line
    // of their own, though the remarks of Blends are listed. The part count is left out for Holes,
    // which worked on one part.
    EXPECT_EQ(AutoDimensionSummary::text(assemblyRun(), 5, false, nameOf).toStdString(),
        "Auto Dimension made 15 dimension(s).\n"
        "Holes: 6 dimension(s).\n"
        "Placed parts: 4 dimension(s) on 2 parts.\n"
        "Outlines and sections: 5 dimension(s) on 3 parts.\n"
        "Left out or worth a look:\n"
        "\u2022 plate: 2 holes have no circular edge that matches their pilot diameter: 2, 5\n"
        "\u2022 rod %2: It touches no other part on a flat face, so it was kept as a datum\n"
        "\u2022 The points have no offset along the chosen direction (4 times, on 2 parts: nut #1, nut #2)\n"
        "\u2022 plate: 2 walls are rounded (fillet) edges and take chamfer/fillet callouts: F17, F15\n"
        "\u2022 washer: No machined outline was recognised: its outer outline has no walls to measure\n"
        "\u2022 plate: fillet-group-E: no arc edge of radius 2.5 to attach the callout to\n"
        "\u2022 washer: Something no window knows about");
}

TEST(AutoDimensionSummary, OnePartIsNotNamedAndRefusalsWithoutRemarksSayWhy)
{
    // The part count of 1 passed below keeps names out, and the id 0:1:1:1 inside the Profile
    // refusal has to go as well. A refusal's text is listed like a remark, while a step that made
    // nothing and has nothing to say, such as Holes here, leaves no trace.
    const std::vector<AutoDimensionStep> steps {
        { Kind::Holes, 0, 0, false, QString(), {} },
        // A model of one part has nothing to place: no word about it.
        { Kind::Assembly, 0, 0, true, QStringLiteral("Assembly placement needs at least 2 parts"), {} },
        { Kind::Profile, 0, 0, true,
            QStringLiteral("No machined profile recognized for 0:1:1:1: Outer profile has no measurable walls"), {} },
        { Kind::Blends, 3, 1, false, QString(), {} },
        { Kind::Arrangement, 0, 0, false, QString(), {} },
    };
    // The third argument says that the run was cut short. It adds the closing line and leaves what
    // was made until then in place.
    EXPECT_EQ(AutoDimensionSummary::text(steps, 1, true, nameOf).toStdString(),
        "Auto Dimension made 3 dimension(s).\n"
        "Chamfers and fillets: 3 callout(s).\n"
        "Left out or worth a look:\n"
        "\u2022 No machined outline was recognised: its outer outline has no walls to measure\n"
        "Auto Dimension stopped: another model was opened");
    // No parts at all is told apart from a run that made nothing, which reads "made no dimensions"
    // further down.
    EXPECT_EQ(AutoDimensionSummary::text({}, 0, false, nameOf).toStdString(),
        "No model is loaded: there is nothing to dimension.");

    // One body beside loose geometry: two parts, nothing to place either.
    const std::vector<AutoDimensionStep> body {
        { Kind::Assembly, 0, 0, true, QStringLiteral("Assembly placement needs at least 2 parts"), {} },
        { Kind::Profile, 0, 0, false, QString(),
            { { "0:1:1:6",
                "No machined profile recognized for 0:1:1:6: Profile recognition needs a plate or solid-block part "
                "(got unknown)" } } },
    };
    // With two parts the remark carries its part's name again, even though only one part has a
    // remark. The refusal to place parts stays unsaid here too, so it is not the part count of 1
    // alone that hides it.
    EXPECT_EQ(AutoDimensionSummary::text(body, 2, false, nameOf).toStdString(),
        "Auto Dimension made no dimensions.\n"
        "Left out or worth a look:\n"
        "\u2022 washer: No machined outline was recognised: outline recognition needs a plate or a solid block (this "
        "part is of no known kind)");
}

// The shipped translation words every sentence and every remark the window
// knows; what is left in Latin letters is part and face names, numbers and
// the one remark no window knows.
TEST(AutoDimensionSummary, InAJapaneseInterfaceEverySentenceIsJapanese)
{
    // Set before the translation is installed and the summary is built, so that both see the
    // Japanese setting.
    velto::test::ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray("ja"));
    TsTranslator translator;
    ASSERT_TRUE(installTsTranslation(*QCoreApplication::instance(), translator));
    const QString summary = AutoDimensionSummary::text(assemblyRun(), 5, false, nameOf);
    // The summary is a finished string by now, so the checks below no longer need the translator.
    QCoreApplication::removeTranslator(&translator);

    const QStringList lines = summary.split(QLatin1Char('\n'));
    // One total, three steps, one heading and seven remarks make 12. The test stops here on
    // another count, because the lines below are picked by index.
    ASSERT_EQ(lines.size(), 12) << summary.toStdString();
    EXPECT_EQ(lines[0].toStdString(), "自動寸法で 15 個の寸法を記入しました。");
    // The %2 in the part's name has to survive the translated sentence as well.
    EXPECT_EQ(lines[6].toStdString(), "\u2022 rod %2: 他の部品と平面で接していないため、データムとして残しました");
    EXPECT_EQ(lines[7].toStdString(), "\u2022 指定した方向に点の間隔がありません (4 回、2 個の部品: nut #1, nut #2)");
    for (QString line : lines.mid(0, 11)) {
        for (const QString& name : kNames)
            line.remove(name);
        line.remove(QStringLiteral("fillet-group-E"));
        EXPECT_TRUE(velto::test::hasJapanese(line)) << line.toStdString();
        EXPECT_FALSE(velto::test::hasEnglishWord(line)) << line.toStdString();
        // Every id in kNames begins with 0:1:1, so this finds any id that was not turned into a
        // name or dropped.
        EXPECT_FALSE(line.contains(QLatin1String("0:1:1"))) << line.toStdString();
    }
}

} // namespace
