// "profile dimension" on the real angle bar (L40x40x4, 50 long) and the bent
// clamp (155 x 145 x 80), each read once for the program.
#include "console/CommandInterpreter.h"
#include "core/DimensionRecord.h"
#include "core/DimensionService.h"
#include "core/PartIndex.h"
#include "planning/DatumManager.h"
#include "planning/frames/AutoDatums.h"
#include "planning/frames/PartFrames.h"
#include "recognition/cache/FeatureCache.h"
#include "recognition/steel/BentSheet.h"
#include "session/ModelSession.h"

#include "tests/console/QStringPrinter.h"
#include "tests/support/RealStepFiles.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>

using velto::DimensionRecord;

namespace {

// Sends the "profile dimension" command to a session holding one STEP model and compares the
// dimension records it leaves with the part's known sizes. Each test loads an already read model,
// runs the command as text, prints the reply and the records, then looks values up by the end of
// their intent key. The clamp test also swaps the bent sheet catalog, which lives outside the
// session, so it has to be put back.
struct RealSession {
    velto::ModelSession session;
    // Bound to the member above, so `session` must stay declared first: members are initialised in
    // the order they are declared.
    const velto::DimensionService& service = session.dimensionService();

    explicit RealSession(const velto::ModelIndex& source) { session.loadParts(source); }

    QString run(const QString& line) { return session.runCommand(line); }
    const velto::ModelIndex& model() const { return session.model(); }

    // Key and value of every record, for the log and the checks.
    std::vector<std::pair<QString, double>> values() const
    {
        std::vector<std::pair<QString, double>> list;
        for (const DimensionRecord& record : service.records())
            list.emplace_back(record.intentKey, record.modelValue);
        return list;
    }
    // Returns the first record whose key ends this way, so a suffix has to be unique in the model.
    // A missing key fails the test without stopping it, and the -1.0 then misses the expected
    // sizes as well.
    double value(const QString& keySuffix) const
    {
        for (const DimensionRecord& record : service.records()) {
            if (record.intentKey.endsWith(keySuffix))
                return record.modelValue;
        }
        ADD_FAILURE() << "no record ending " << keySuffix.toStdString();
        return -1.0;
    }
};

void log(const char* file, const QString& reply, const RealSession& session)
{
    std::cout << file << ": " << reply.toStdString() << '\n';
    for (const auto& [key, value] : session.values())
        std::cout << "  " << key.toStdString() << " = " << value << '\n';
}

} // namespace

TEST(ProfileRealFiles, AngleBarGetsItsSection)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const velto::test::RealStepFile& file
        = velto::test::realStepFile(QStringLiteral("Angle_Bar_L40x40x4_EN10056_S235JR.step"));
    ASSERT_TRUE(file.ok());
    RealSession session(file.model());
    // With a second part, a suffix such as "/angle/length" could match two records and value()
    // would silently take the first.
    ASSERT_EQ(session.model().parts.size(), 1u);
    const QString reply = session.run(QStringLiteral("profile dimension"));
    log("angle bar", reply, session);
    // The four are the two legs, the thickness and the length checked below.
    EXPECT_EQ(reply, QStringLiteral("Created 4 cross-section/length dimension(s)"));
    EXPECT_NEAR(session.value(QStringLiteral("/angle/leg-A")), 40.0, 1e-6);
    EXPECT_NEAR(session.value(QStringLiteral("/angle/leg-B")), 40.0, 1e-6);
    EXPECT_NEAR(session.value(QStringLiteral("/angle/thickness")), 4.0, 1e-6);
    EXPECT_NEAR(session.value(QStringLiteral("/angle/length")), 50.0, 1e-6);
}

TEST(ProfileRealFiles, BentClampGetsFlangesNotesAndExtents)
{
    VELTO_REQUIRE_REAL_STEP_FILES();
    const velto::test::RealStepFile& file = velto::test::realStepFile(QStringLiteral("azv_clamp.step"));
    ASSERT_TRUE(file.ok());
    // Kept to be restored after the command. No ASSERT stands between the change and the
    // restoring, since a failing one would leave the function with the test's catalog still set.
    const velto::BentSheetCatalog before = velto::bentSheetCatalog();
    // The clamp is bent from 10 mm sheet (one 90-degree bend, inner radius 10).
    velto::setBentSheetCatalog({ { 10.0 }, 0.3 });
    RealSession session(file.model());
    const QString reply = session.run(QStringLiteral("profile dimension"));
    velto::setBentSheetCatalog(before);
    log("clamp", reply, session);
    EXPECT_TRUE(reply.startsWith(QLatin1String("Created 3 flange/thickness dimension(s) and 1 bend note(s)")))
        << reply.toStdString();
    // Outside, the flanges are 145 and 80: inside 135 and 70 of 10 mm sheet.
    std::vector<double> flanges;
    for (const DimensionRecord& record : session.service.records()) {
        if (record.intentKey.contains(QLatin1String("/bend/flange-")))
            flanges.push_back(record.modelValue);
    }
    std::sort(flanges.begin(), flanges.end());
    // Stops here on a wrong count, because the indexing below needs two entries.
    ASSERT_EQ(flanges.size(), 2u);
    EXPECT_NEAR(flanges[0], 70.0, 1e-6);
    EXPECT_NEAR(flanges[1], 135.0, 1e-6);
    EXPECT_NEAR(session.value(QStringLiteral("/bend/thickness")), 10.0, 1e-6);
    // Called only for the failure it reports when the bend note has no record; its value isn't
    // compared.
    session.value(QStringLiteral("/bend/bend-1"));
}
