/*
 * Logs the version and run directory, then enters RunProgram, which never returns here.
 */
#include <windows.h>

#include "app/Application.h"
#include "base/Log.h"
#include "base/RunDirectory.h"
#include "Version.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    LV_LOG_INFO("Lumivane %s starting in %s", LUMIVANE_VERSION_TEXT, lv::RunDirectory().c_str());
    return lv::RunProgram();
}
