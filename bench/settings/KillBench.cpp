// Kills a settings writer at random moments and counts files that lost a key that was
// there before: the program's writer against WritePrivateProfileStringA.
#include <cstdio>
#include <random>

#include "KillLoop.h"

int main() {
    const int kills = 400;
    std::mt19937 random(7);
    int ours = lvtest::KillsThatLostAKey("ours", kills, random);
    int api = lvtest::KillsThatLostAKey("api", kills, random);
    std::printf("settings kill test, %d kills each:\n", kills);
    std::printf("  atomic writer:              %d lost a key\n", ours);
    std::printf("  WritePrivateProfileStringA: %d lost a key\n", api);
    return 0;
}
