#include <gtest/gtest.h>

#include <windows.h>

#include <random>

#include "TestSupport.h"
#include "settings/Settings.h"

namespace {

constexpr int kBaselineKeys = 6;

std::string Baseline() {
    std::string text = "[Catalog]\r\n";
    for (int i = 0; i < kBaselineKeys; ++i) text += "base" + std::to_string(i) + "=kept" + std::to_string(i) + "\r\n";
    return text;
}

// Starts the writer, kills it at a random moment, and counts files that lost a key.
int KillsThatLostAKey(const char* mode, int kills, std::mt19937& random) {
    lvtest::TempDirectory dir;
    const std::string path = dir / "Settings.ini";
    lvtest::WriteFileBytes(path, Baseline());
    const std::string writer = lvtest::BuildDirectory() + "\\tests\\settings_writer.exe";
    int lost = 0;
    for (int k = 0; k < kills; ++k) {
        lvtest::Process p = lvtest::StartProcess("\"" + writer + "\" " + mode + " \"" + path + "\"");
        EXPECT_TRUE(p.handle != nullptr);
        // Wait until it has really started writing, then a random moment more.
        Sleep(30 + random() % 40);
        p.Kill();
        for (int i = 0; i < kBaselineKeys; ++i) {
            std::string key = "base" + std::to_string(i);
            if (lv::ReadProfileString(path, "Catalog", key.c_str(), "") != "kept" + std::to_string(i)) {
                ++lost;
                lvtest::WriteFileBytes(path, Baseline());
                break;
            }
        }
    }
    return lost;
}

TEST(SettingsKill, KilledWriterNeverLosesAKeyThatWasThere) {
    std::mt19937 random(20261230);
    const int kills = 300;
    int lost = KillsThatLostAKey("ours", kills, random);
    std::printf("ours: %d of %d kills lost a key\n", lost, kills);
    EXPECT_EQ(lost, 0);
}

}  // namespace
