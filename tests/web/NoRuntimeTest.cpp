// A run directory without the browser runtime: start-up goes on without a message,
// and the web wallpaper operations do nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include "TestSupport.h"
#include "base/RunDirectory.h"
#include "web/BrowserEvents.h"
#include "web/BrowserObjects.h"
#include "web/WebWallpaper.h"
#include "TestWeb.h"

// Silently for the user: the log says why there is no browser.
TEST(NoBrowserRuntime, StartUpAndThePageOperationsGoOnSilently) {
    ASSERT_EQ(GetFileAttributesA((lv::RunDirectory() + "\\Installer32.dll").c_str()), INVALID_FILE_ATTRIBUTES);
    lvtest::LogCapture logged;
    // A message box here would never be answered: the test would time out.
    lv::InitBrowserRuntime();
    EXPECT_FALSE(lv::BrowserBridgePresent());
    HWND surface = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    lvtest::Web().CreateBrowser(surface, 100, 100);
    lvtest::Web().Load("Sea");
    lvtest::Web().ClearPage();
    EXPECT_EQ(lvtest::Web().browserWindow(), nullptr);
    EXPECT_EQ(GetWindow(surface, GW_CHILD), nullptr) << "the surface stays empty";
    EXPECT_EQ(GetModuleHandleA("libtransfer.dll"), nullptr);
    DestroyWindow(surface);
    const std::string log = logged.Text();
    EXPECT_NE(log.find("WARN BrowserObjects.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find("InitBrowserRuntime: browser runtime not loaded: no Installer32.dll in the run directory"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR WebWallpaper.cpp:"), std::string::npos) << log;
    EXPECT_NE(log.find("CreateBrowser: browser not started: browser runtime not loaded"), std::string::npos)
        << log;
}
