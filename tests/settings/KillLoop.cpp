#include "KillLoop.h"

#include <windows.h>

#include "TestSupport.h"
#include "settings/Settings.h"

namespace lvtest {
namespace {

constexpr int kBaselineKeys = 6;

std::string Baseline() {
    std::string text = "[Catalog]\r\n";
    for (int i = 0; i < kBaselineKeys; ++i) text += "base" + std::to_string(i) + "=kept" + std::to_string(i) + "\r\n";
    return text;
}

}  // namespace

int KillsThatLostAKey(const char* mode, int kills, std::mt19937& random) {
    TempDirectory dir;
    const std::string path = dir / "Settings.ini";
    WriteFileBytes(path, Baseline());
    const std::string writer = BuildDirectory() + "\\tests\\settings_writer.exe";
    int lost = 0;
    for (int k = 0; k < kills; ++k) {
        Process p = StartProcess("\"" + writer + "\" " + mode + " \"" + path + "\"");
        if (!p.handle) return kills;
        // Wait until it has really started writing, then a random moment more.
        Sleep(30 + random() % 40);
        p.Kill();
        for (int i = 0; i < kBaselineKeys; ++i) {
            std::string key = "base" + std::to_string(i);
            if (lv::ReadProfileString(path, "Catalog", key.c_str(), "") != "kept" + std::to_string(i)) {
                ++lost;
                WriteFileBytes(path, Baseline());
                break;
            }
        }
    }
    return lost;
}

}  // namespace lvtest
