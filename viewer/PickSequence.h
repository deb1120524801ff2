#pragma once

#include <cstdint>

namespace velto {

// How far a measurement has got in collecting the picks it needs. Once
// complete, the measurement follows the cursor until a click commits it.
struct PickSequence {
    enum class State : std::int32_t {
        Idle = 0, // no pick expected
        FirstPick = 1,
        NextPick = 2, // a further pick expected
        Complete = 3, // all picks made, waiting for the placing click
        Committed = 4,
    };

    State state_ = State::Idle;
    std::uint64_t required = 0;
    std::uint64_t index = 0;

    // Expects `count` picks from the first one; no picks means idle.
    void reset(std::uint64_t count);
    // Counts one pick. False, changing nothing, unless a pick is expected.
    bool advance();
    // Undoes the last step (Esc): a complete sequence waits for its last pick
    // again, a sequence after its first pick waits for the first, and one
    // waiting for its first pick goes idle.
    void stepBack();
    // Complete to committed; false in any other state.
    bool commit();
    // Starts over for the same number of picks.
    void restart();
    State state() const { return state_; }
};

} // namespace velto
