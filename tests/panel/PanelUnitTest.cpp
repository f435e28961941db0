// The panel's pure parts: the gradient's colour walk, the rotation interval and the
// pacing of volume writes.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "panel/Gradient.h"
#include "panel/Rotation.h"
#include "panel/VolumeSaver.h"

namespace {

using lv::panel::GradientColour;

struct GradientCase {
    int tick;  // ticks since process start
    int stage, red, green, blue;
};

// 106 ticks of +2 red, then the switch into stage 1 inside tick 107; each later stage
// lasts 255 ticks.
constexpr GradientCase kGradientCases[] = {
    {1, 0, 2, 5, 0},       {106, 0, 212, 5, 0},  {107, 1, 215, 40, 0},  {108, 1, 216, 39, 0},
    {146, 1, 254, 1, 0},   {147, 2, 255, 0, 0},  {148, 2, 255, 0, 1},   {401, 2, 2, 0, 254},
    {402, 3, 1, 0, 255},   {403, 3, 0, 1, 254},  {656, 3, 0, 254, 1},   {657, 1, 0, 255, 0},
    {658, 1, 1, 254, 0},   {912, 2, 255, 0, 0},  {912 + 765, 2, 255, 0, 0},
};

TEST(Gradient, WalksTheStagesAsGiven) {
    GradientColour g;
    int tick = 0;
    for (const GradientCase& c : kGradientCases) {
        lv::toolkit::Argb colour = 0;
        while (tick < c.tick) {
            colour = lv::panel::GradientStep(g);
            ++tick;
        }
        EXPECT_EQ(g.stage, c.stage) << "tick " << c.tick;
        EXPECT_EQ(g.red, c.red) << "tick " << c.tick;
        EXPECT_EQ(g.green, c.green) << "tick " << c.tick;
        EXPECT_EQ(g.blue, c.blue) << "tick " << c.tick;
        EXPECT_EQ(colour, lv::toolkit::MakeArgb(255, c.red, c.green, c.blue)) << "tick " << c.tick;
    }
}

struct MinutesCase {
    const char* content;
    std::optional<int> minutes;
};

constexpr MinutesCase kMinutesCases[] = {
    {"10", 10},     {"1", 1},        {"0", 1},   {"1440", 1440}, {"1441", 1440}, {"99999999999", 1440},
    {"5abc", 5},    {"abc", {}},     {"", {}},   {" 5", {}},     {"-5", {}},
};

TEST(RotationInterval, TakesTheLeadingNumberHeldToOneDay) {
    for (const MinutesCase& c : kMinutesCases) {
        EXPECT_EQ(lv::panel::RotationMinutes(c.content), c.minutes) << '"' << c.content << '"';
    }
}

TEST(VolumeSaver, WritesAtMostEvery200MsAndOnceWhenTheDragEnds) {
    DWORD now = 1000;
    std::vector<int> written;
    lv::panel::VolumeSaver saver([&] { return now; }, [&](int position) { written.push_back(position); });
    struct Step {
        DWORD at;
        int position;  // -1: the drag is let go
    };
    const Step drag[] = {{1000, 1}, {1050, 2}, {1150, 3}, {1199, 4}, {1200, 5}, {1300, 6}, {1350, -1}, {1400, -1}};
    for (const Step& s : drag) {
        now = s.at;
        if (s.position < 0) saver.Finished();
        else saver.Changed(s.position);
    }
    EXPECT_EQ(written, (std::vector<int>{1, 5, 6}));
    // A lone change after a quiet spell is written at once.
    now = 5000;
    saver.Changed(40);
    saver.Finished();
    EXPECT_EQ(written.back(), 40);
    EXPECT_EQ(written.size(), 4u);
}

}  // namespace
