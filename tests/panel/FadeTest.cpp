// Fades step by the clock: one step per interval whatever the timer's rate, at least one
// step a tick, and they stop at their end.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "panel/Fade.h"

namespace {

// tickMs is the pause between calls of Advance, separate from the fade's own interval of 8 ms.
struct FadeCase {
    int from;
    lv::Fade::Direction direction;
    DWORD tickMs;
};

class FadeByTheClock : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeByTheClock, TakesAboutItsStepsTimeTheDistanceWhateverTheTickRate) {
    const FadeCase c = GetParam();
    std::vector<int> applied;
    lv::Fade fade;
    // Each 8 ms is worth one unit of opacity, so 0 to 255 takes 2040 ms. A tick of 120 ms has to
    // cover 15 units at once.
    fade.Start(c.from, c.direction, 8, [&](int o) { applied.push_back(o); });
    const DWORD start = GetTickCount();
    while (!fade.Advance()) Sleep(c.tickMs);
    const DWORD took = GetTickCount() - start;
    const int end = c.direction == lv::Fade::kIn ? 255 : 0;
    ASSERT_FALSE(applied.empty());
    EXPECT_EQ(applied.back(), end);
    for (size_t i = 1; i < applied.size(); ++i) {
        // Multiplying by the direction makes a proper step positive both ways: 100 to 85 while
        // fading out gives -15 times -1. A repeated value gives 0 and fails.
        EXPECT_EQ((applied[i] - applied[i - 1]) * c.direction > 0, true) << "not one way at step " << i;
    }
    const DWORD expected = 8u * static_cast<DWORD>(std::abs(end - c.from));
    // For the fade from 100 to 0, expected is 800, so 760 to 2300 ms passes.
    EXPECT_GE(took + 40, expected) << "ran ahead of the clock";
    EXPECT_LE(took, expected + 1500) << "fell behind the clock";
    EXPECT_FALSE(fade.running());
}

INSTANTIATE_TEST_SUITE_P(Rates, FadeByTheClock,
                         ::testing::Values(FadeCase{0, lv::Fade::kIn, 1}, FadeCase{0, lv::Fade::kIn, 50},
                                           FadeCase{255, lv::Fade::kOut, 16}, FadeCase{100, lv::Fade::kOut, 120}));

// There is no distance to cover, yet the first Advance must apply the value once and report the
// end. Later calls report it again without applying anything.
TEST(Fade, AFadeThatStartsAtItsEndStillTakesOneStepAndEnds) {
    for (auto [from, direction] : {std::pair{0, lv::Fade::kOut}, std::pair{255, lv::Fade::kIn}}) {
        int calls = 0;
        int last = -1;
        lv::Fade fade;
        fade.Start(from, direction, 8, [&](int o) {
            ++calls;
            last = o;
        });
        EXPECT_TRUE(fade.Advance());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(last, from);
        EXPECT_TRUE(fade.Advance()) << "a finished fade stays finished";
        EXPECT_EQ(calls, 1);
    }
}

}  // namespace
