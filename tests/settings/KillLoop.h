#pragma once
#include <random>

namespace lvtest {

// Starts settings_writer.exe in mode "ours" or "api" on a file holding baseline keys,
// kills it at a random moment, and counts the kills after which a baseline key was lost.
int KillsThatLostAKey(const char* mode, int kills, std::mt19937& random);

}  // namespace lvtest
