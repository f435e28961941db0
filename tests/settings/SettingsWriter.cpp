// Writes keys into an INI file in a loop until killed: "ours" with the program's writer,
// "api" with WritePrivateProfileStringA. Used by the kill test and its benchmark.
#include <windows.h>

#include <cstring>
#include <string>

#include "settings/Settings.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const bool ours = std::strcmp(argv[1], "ours") == 0;
    const std::string path = argv[2];
    for (unsigned i = 0;; ++i) {
        std::string key = "w" + std::to_string(i % 8);
        // Values of changing length move every later byte of the file.
        std::string value(1 + (i * 37) % 300, static_cast<char>('a' + i % 26));
        if (ours) lv::WriteProfileStringAtomic(path, "Catalog", key.c_str(), value.c_str());
        else WritePrivateProfileStringA("Catalog", key.c_str(), value.c_str(), path.c_str());
    }
}
