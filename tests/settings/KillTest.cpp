#include <gtest/gtest.h>

#include <windows.h>

#include "KillLoop.h"

namespace {

TEST(SettingsKill, KilledWriterNeverLosesAKeyThatWasThere) {
    std::mt19937 random(20261230);
    const int kills = 300;
    int lost = lvtest::KillsThatLostAKey("ours", kills, random);
    std::printf("ours: %d of %d kills lost a key\n", lost, kills);
    EXPECT_EQ(lost, 0);
}

}  // namespace
