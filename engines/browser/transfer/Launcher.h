#pragma once
// Starts the browser process and connects to its DevTools pipes.
#include <windows.h>

#include <memory>
#include <string>

#include "Devtools.h"

namespace lvb {

struct LaunchOptions {
    std::wstring userDataFolder;  // Windows path; a fresh folder under it is used
    int width = 1280;
    int height = 720;
    std::string extraSwitches;    // already quoted for a shell, each starting with a space
    std::string browserProgram;   // Unix path of a browser to run instead of the one found
};

// The browser's transport, or null (logged). stop, when signalled, ends the wait for a
// start at once.
std::unique_ptr<Transport> LaunchBrowser(const LaunchOptions& options, HANDLE stop);

}  // namespace lvb
