// When the sound device's position may be the master clock: a device simulated wake by
// wake, as the sound thread sees it every 10 ms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundLoop.h"

namespace {

using lv::video::DeviceClockCheck;

constexpr int kRate = 48000;
constexpr int64_t kWakeUs = 10'000;
constexpr int64_t kStartQpcUs = 5'000'000;  // the epoch's start on the counter

// One stretch of the simulated device: how fast its position moves against real time,
// what it holds at each wake, and how many wakes in each four find it empty.
struct Stretch {
    int64_t lengthUs;
    double speed;
    int64_t heldUs;
    int starvedOfFour;
};

struct CheckCase {
    const char* name;
    std::vector<Stretch> stretches;
    std::string verdicts;  // one letter a closed window: M (master) or q (the counter)
};

std::string Simulate(const std::vector<Stretch>& stretches) {
    DeviceClockCheck check(kRate);
    std::string verdicts;
    int64_t qpc = kStartQpcUs;
    double playedUs = 0;
    int wake = 0;
    for (const Stretch& stretch : stretches) {
        for (int64_t elapsed = 0; elapsed < stretch.lengthUs; elapsed += kWakeUs, ++wake) {
            qpc += kWakeUs;
            playedUs += kWakeUs * stretch.speed;
            const bool starved = wake % 4 < stretch.starvedOfFour;
            const auto padding = static_cast<UINT32>(starved ? 0 : stretch.heldUs * kRate / 1'000'000);
            check.CountWake(padding, starved);
            if (auto master = check.Judge(static_cast<int64_t>(playedUs), qpc, kStartQpcUs))
                verdicts += *master ? 'M' : 'q';
        }
    }
    return verdicts;
}

TEST(DeviceClockCheck, OnlyADeviceAtRealTimeHoldingWhatItWasGivenIsTheMaster) {
    const CheckCase cases[] = {
        // The first second settles; each later second is one window.
        {"real time, holding 100 ms", {{5'000'000, 1.0, 100'000, 0}}, "MMMM"},
        {"1 % fast is real time", {{5'000'000, 1.01, 100'000, 0}}, "MMMM"},
        {"3 % fast", {{5'000'000, 1.03, 100'000, 0}}, "qqqq"},
        {"Wine's null device: 1.5 times real time", {{5'000'000, 1.5, 100'000, 0}}, "qqqq"},
        {"slow", {{5'000'000, 0.9, 100'000, 0}}, "qqqq"},
        {"holding 10 ms of the 100 written", {{5'000'000, 1.0, 10'000, 0}}, "qqqq"},
        {"holding 60 ms", {{5'000'000, 1.0, 60'000, 0}}, "MMMM"},
        {"one wake in four empty", {{5'000'000, 1.0, 100'000, 1}}, "qqqq"},
        // Once found wanting, never the master again for the rest of the file.
        {"fast, then real time", {{2'050'000, 1.5, 100'000, 0}, {3'000'000, 1.0, 100'000, 0}}, "qqqq"},
        {"real time, then fast, then real time",
         {{2'050'000, 1.0, 100'000, 0}, {1'000'000, 1.5, 100'000, 0}, {2'000'000, 1.0, 100'000, 0}}, "Mqqq"},
    };
    for (const CheckCase& c : cases) EXPECT_EQ(Simulate(c.stretches), c.verdicts) << c.name;
}

TEST(DeviceClockCheck, ARestartBeginsANewWindow) {
    DeviceClockCheck check(kRate);
    const auto held = static_cast<UINT32>(kRate / 10);
    int64_t qpc = kStartQpcUs + 1'000'000;
    check.CountWake(held, false);
    EXPECT_FALSE(check.Judge(1'000'000, qpc, kStartQpcUs)) << "the window opens";
    // Paused for a minute: the time at rest is no evidence either way.
    check.Restart();
    qpc += 60'000'000;
    check.CountWake(held, false);
    EXPECT_FALSE(check.Judge(1'010'000, qpc, kStartQpcUs)) << "a new window opens after the rest";
    qpc += 1'000'000;
    check.CountWake(held, false);
    EXPECT_EQ(check.Judge(2'010'000, qpc, kStartQpcUs), std::optional<bool>(true));
}

}  // namespace
