/*
 * Counts picks and moves a measurement from its first pick through completion to the commit, with
 * a way back for each step before the commit. A call that does not fit the current state changes
 * nothing.
 */
#include "viewer/PickSequence.h"

namespace velto {

void PickSequence::reset(std::uint64_t count)
{
    required = count;
    index = 0;
    state_ = count > 0 ? State::FirstPick : State::Idle;
}

bool PickSequence::advance()
{
    if (state_ != State::FirstPick && state_ != State::NextPick)
        return false;
    ++index;
    // With two required picks the first leads to NextPick and the second to Complete; with one,
    // the first completes at once.
    state_ = index >= required ? State::Complete : State::NextPick;
    return true;
}

void PickSequence::stepBack()
{
    switch (state_) {
    case State::Complete:
        if (required >= 2) {
            index = required - 1;
            state_ = State::NextPick;
        } else {
            index = 0;
            state_ = State::FirstPick;
        }
        break;
    case State::NextPick:
        index = 0;
        state_ = State::FirstPick;
        break;
    case State::FirstPick:
        index = 0;
        state_ = State::Idle;
        break;
    case State::Idle:
    case State::Committed:
        break;
    }
}

bool PickSequence::commit()
{
    if (state_ != State::Complete)
        return false;
    state_ = State::Committed;
    return true;
}

void PickSequence::restart()
{
    // The required count is kept, so this also works after a commit.
    index = 0;
    state_ = required > 0 ? State::FirstPick : State::Idle;
}

} // namespace velto
