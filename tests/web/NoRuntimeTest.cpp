// A run directory without the browser runtime: start-up goes on without a message,
// and the web wallpaper operations do nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include "base/RunDirectory.h"
#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"

TEST(NoBrowserRuntime, StartUpAndThePageOperationsGoOnSilently) {
    ASSERT_EQ(GetFileAttributesA((lv::RunDirectory() + "\\Installer32.dll").c_str()), INVALID_FILE_ATTRIBUTES);
    lv::BrowserEvents events;
    // A message box here would never be answered: the test would time out.
    lv::InitBrowserRuntime();
    EXPECT_TRUE(lv::BrowserRuntimeLoaded());
    EXPECT_FALSE(lv::BrowserBridgePresent());
    HWND surface = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    lv::CreateBrowserOnSurface(surface, 100, 100);
    lv::LoadWebWallpaper("Sea");
    lv::ClearWebPage();
    EXPECT_EQ(lv::BrowserWindow(), nullptr);
    EXPECT_EQ(GetWindow(surface, GW_CHILD), nullptr) << "the surface stays empty";
    EXPECT_EQ(GetModuleHandleA("libtransfer.dll"), nullptr);
    DestroyWindow(surface);
}
