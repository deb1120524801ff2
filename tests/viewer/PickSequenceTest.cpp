/*
 * Checks the pick-counting state machine behind a measurement, without a viewer. A reset with a
 * positive count opens the sequence at FirstPick, advance counts picks up to Complete, commit
 * closes it, and restart begins again with the same count. One helper puts a sequence straight
 * into a chosen state; the other compares state, required and index together, so a refused call is
 * also shown to have changed nothing.
 */
#include "viewer/PickSequence.h"
#include "viewer/MeasureMode.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velto {
namespace {

using State = PickSequence::State;

// Sets the state directly instead of going through reset and advance, so a test can start from
// combinations an ordinary run would not give, such as Idle with required 2 and index 1.
PickSequence sequence(State state, std::uint64_t required, std::uint64_t index)
{
    PickSequence s;
    s.state_ = state;
    s.required = required;
    s.index = index;
    return s;
}

void expectSequence(const PickSequence& s, State state, std::uint64_t required, std::uint64_t index)
{
    EXPECT_EQ(s.state(), state);
    EXPECT_EQ(s.required, required);
    EXPECT_EQ(s.index, index);
}

TEST(PickSequence, TwoPickMeasurementFromStartToCommit)
{
    PickSequence s;
    expectSequence(s, State::Idle, 0, 0);
    s.reset(2);
    expectSequence(s, State::FirstPick, 2, 0);
    EXPECT_TRUE(s.advance());
    expectSequence(s, State::NextPick, 2, 1);
    EXPECT_TRUE(s.advance());
    expectSequence(s, State::Complete, 2, 2);
    EXPECT_FALSE(s.advance());
    expectSequence(s, State::Complete, 2, 2);
    EXPECT_TRUE(s.commit());
    expectSequence(s, State::Committed, 2, 2);
    // A committed measurement takes no further picks until it starts over.
    EXPECT_FALSE(s.advance());
    EXPECT_FALSE(s.commit());
    expectSequence(s, State::Committed, 2, 2);
    s.restart();
    expectSequence(s, State::FirstPick, 2, 0);
    EXPECT_TRUE(s.advance());
}

TEST(PickSequence, SinglePickCompletesAtOnce)
{
    PickSequence s;
    s.reset(1);
    EXPECT_TRUE(s.advance());
    expectSequence(s, State::Complete, 1, 1);
}

TEST(PickSequence, NoPicksStayIdle)
{
    PickSequence s;
    s.reset(0);
    expectSequence(s, State::Idle, 0, 0);
    EXPECT_FALSE(s.advance());
    // The count kept from the reset is 0, so a restart has no pick to wait for and stays Idle.
    s.restart();
    expectSequence(s, State::Idle, 0, 0);
    // A reset mid-way starts over whatever came before.
    PickSequence busy = sequence(State::NextPick, 3, 2);
    busy.reset(0);
    expectSequence(busy, State::Idle, 0, 0);
}

// Index 1 of 2 leaves a pick open, so the refusal has to come from the state and not from the
// count.
TEST(PickSequence, AdvanceRefusedWhereNoPickIsExpected)
{
    for (State state : { State::Idle, State::Complete, State::Committed }) {
        SCOPED_TRACE(static_cast<int>(state));
        PickSequence s = sequence(state, 2, 1);
        EXPECT_FALSE(s.advance());
        expectSequence(s, state, 2, 1);
    }
}

TEST(PickSequence, CommitOnlyFromComplete)
{
    for (State state : { State::Idle, State::FirstPick, State::NextPick, State::Committed }) {
        SCOPED_TRACE(static_cast<int>(state));
        PickSequence s = sequence(state, 2, 1);
        EXPECT_FALSE(s.commit());
        expectSequence(s, state, 2, 1);
    }
}

TEST(PickSequence, StepBack)
{
    struct Case {
        State from;
        std::uint64_t required;
        std::uint64_t index;
        State to;
        std::uint64_t toIndex;
    };
    // Undoing a pick from Complete depends on what is left: 3 of 3 becomes 2, still NextPick,
    // while 1 of 1 becomes 0, hence FirstPick. From NextPick the step drops all picks at once,
    // index 2 to 0 and not to 1.
    const Case cases[] = {
        { State::Complete, 1, 1, State::FirstPick, 0 },
        { State::Complete, 2, 2, State::NextPick, 1 },
        { State::Complete, 3, 3, State::NextPick, 2 },
        { State::NextPick, 3, 2, State::FirstPick, 0 },
        { State::FirstPick, 2, 0, State::Idle, 0 },
        { State::Idle, 2, 0, State::Idle, 0 },
        { State::Committed, 2, 2, State::Committed, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.from) << " required " << c.required);
        PickSequence s = sequence(c.from, c.required, c.index);
        s.stepBack();
        expectSequence(s, c.to, c.required, c.toIndex);
    }
}

TEST(PickSequence, StoredIntegers)
{
    // Both enumerations are kept as plain integers by the viewer's callers.
    EXPECT_EQ(static_cast<int>(State::Committed), 4);
    EXPECT_EQ(static_cast<int>(MeasureMode::SmartMeasure), 6);
    EXPECT_EQ(static_cast<int>(MeasureMode::AssemblyPlacement), 12);
}

} // namespace
} // namespace velto
