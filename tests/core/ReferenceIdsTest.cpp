/*
 * Checks how face and edge references are spelled and read back. The spelling tests join a part
 * name, a letter and an index, and the lookup test resolves such text on a six-face box.
 */
#include "core/ReferenceIds.h"

#include "core/PartIndex.h"
#include "tests/support/ShapeFixtures.h"

#include <gtest/gtest.h>

using namespace velto;

TEST(ReferenceIds, SpellThePartAndTheOneBasedIndex)
{
    EXPECT_EQ(faceReferenceId(QStringLiteral("Bracket"), 3), QStringLiteral("Bracket/F3"));
    EXPECT_EQ(edgeReferenceId(QStringLiteral("Bracket"), 12), QStringLiteral("Bracket/E12"));
}

TEST(ReferenceIds, FaceByRefReadsTheNumberAfterTheFirstCharacter)
{
    ModelIndex model;
    model.addPart("P", "P", test::makeBox());
    const PartIndex& part = model.parts.front();
    // With six faces, 0 and 7 fall just outside the range; the other texts hold no number.
    for (const char* text : { "F0", "F", "Fx", "F7", "" })
        EXPECT_EQ(faceByRef(part, QString::fromLatin1(text)), nullptr) << text;
    ASSERT_NE(faceByRef(part, QStringLiteral("X3")), nullptr);
    EXPECT_EQ(faceByRef(part, QStringLiteral("X3"))->index, 3);
    EXPECT_EQ(faceByRef(part, QStringLiteral("F6"))->index, 6);
    EXPECT_EQ(partScopedId(part, QStringLiteral("F12")), QStringLiteral("P/F12"));
}
