/*
 * Runs a table of headless flag, setting value and compositor state through the overlay decision,
 * then checks the compositor query by itself on the offscreen platform.
 */
#include "viewer/AnnotationOverlaySupport.h"

#include <gtest/gtest.h>

namespace {

TEST(AnnotationOverlayDecision, OnlyExactlyZeroOrAMissingCompositorTurnsItOff)
{
    const struct {
        const char* name;
        bool headless;
        // An absent value and an empty one are separate rows, yet both leave the overlay on: the
        // match is on the exact bytes "0", so "00" and " 0" don't turn it off.
        std::optional<QByteArray> value;
        bool compositing;
        bool wanted;
    } cases[] = {
        { "unset", false, std::nullopt, true, true },
        { "\"0\"", false, QByteArray("0"), true, false },
        { "\"false\"", false, QByteArray("false"), true, true },
        { "\"00\"", false, QByteArray("00"), true, true },
        { "empty", false, QByteArray(""), true, true },
        { "\" 0\"", false, QByteArray(" 0"), true, true },
        { "headless", true, std::nullopt, true, false },
        { "no compositing manager", false, std::nullopt, false, false },
        { "no compositing manager, \"1\"", false, QByteArray("1"), false, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(velto::annotationOverlayWanted(c.headless, c.value, c.compositing), c.wanted) << c.name;
}

TEST(AnnotationOverlayDecision, NoCompositingManagerOffX11)
{
    // This program runs on the offscreen platform.
    EXPECT_FALSE(velto::hasCompositingManager());
}

} // namespace
