// The player on the real engine: what a user of the program sees happen.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "APlayerCaller.h"
#include "HostStandIn.h"
#include "TestSupport.h"
#include "VideoClips.h"
#include "settings/Settings.h"
#include "video/VideoPlayer.h"

using namespace lvtest;

namespace {

class PlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The engine beside the program is build/dist's; bind that one by full path.
        ASSERT_NE(LoadLibraryExA((DistDirectory() + "\\APlayerCaller.dll").c_str(), nullptr,
                                 LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
    }
    void SetUp() override {
        DeleteFileA(lv::SettingsPath().c_str());
        ASSERT_NE(player_.Create(windows_.videoSurface, 0, 0, 320, 240), 0);
    }
    void TearDown() override {
        // The instance is destroyed while its parent window still exists, because windows_ is
        // destroyed only after TearDown.
        player_.Destroy();
        DeleteFileA(lv::SettingsPath().c_str());
    }
    bool WaitForPicture() {
        return WaitUntil([&] { return player_.GetState() == APLAYER_STATE_PLAYING && player_.GetVideoWidth() > 0; },
                         15000);
    }

    HostStandIn windows_;
    lv::VideoPlayer player_{windows_};
};

TEST_F(PlayerTest, MissingPathStillRecordsTheVideoAndShowsTheSurface) {
    TempDirectory folder;
    std::string path = folder / "\xB2\xBB\xB4\xE6\xD4\xDA.mp4";  // 不存在.mp4
    LogCapture logged;
    // The engine refuses the path, yet the settings and the current path must name it and the
    // surface must be shown. Only the host window stays hidden.
    EXPECT_EQ(player_.Open(path), 0);
    EXPECT_TRUE(logged.Contains("ERROR VideoPlayer.cpp:")) << logged.Text();
    EXPECT_TRUE(logged.Contains("the video engine cannot open " + path)) << logged.Text();
    EXPECT_EQ(lv::ReadSetting("Catalog"), path);
    EXPECT_EQ(lv::ReadSetting("\xB6\xAF\xCC\xAC\xB1\xDA\xD6\xBD"), "1");  // 动态壁纸
    EXPECT_NE(GetWindowLongA(windows_.videoSurface, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_FALSE(IsWindowVisible(windows_.host));
    EXPECT_EQ(player_.currentVideoPath(), path);
}

TEST_F(PlayerTest, OpeningPlaysShowsTheHostAndAppliesTheSlider) {
    // Set before Open, because the player reads the slider when the ready event arrives, at a
    // moment this test does not choose.
    windows_.sliderPosition = 35;
    ASSERT_EQ(player_.Open(Clip("bars-h264.mp4")), 1);
    EXPECT_TRUE(IsWindowVisible(windows_.host));
    ASSERT_TRUE(WaitForPicture());
    EXPECT_TRUE(WaitUntil([&] { return player_.GetVolume() == 35; }, 5000)) << "ready did not apply the slider";
    EXPECT_EQ(player_.GetConfig(APLAYER_OPTION_LOOP), std::optional<std::string>("1"));
    PumpMessages(300);
    SaveScreenshot("video-player-bars");
    // The picture has seven equal bars, so 3/14 of the width is the middle of the second one: 3 *
    // 320 / 14 = 68, between its edges at about 46 and 91.
    EXPECT_TRUE(ColourNear(ScreenPixel(3 * 320 / 14, 60), RGB(191, 191, 0), 40)) << "the yellow bar is not on screen";
}

TEST_F(PlayerTest, AfterAMissingDecoderTheSameInstanceOpensTheNextFile) {
    // The watcher gives up after 15 seconds, before the 20-second wait below ends. If no box
    // appears, the test therefore goes on with an empty text and fails at the search for LVZ1.
    MessageBoxCloser closer("\xD0\xC5\xCF\xA2\xA3\xBA", 15000);
    LogCapture logged;
    int handle = player_.engineHandle();
    // Open succeeds although no decoder exists, since the lack of one is reported later by an
    // event.
    ASSERT_EQ(player_.Open(Clip("unknown-fourcc.avi")), 1);
    // The message comes from the engine's event, so keep this thread's messages flowing.
    ASSERT_TRUE(WaitUntil([&] { return closer.Finished(); }, 20000));
    // The watcher has finished by now, so this join does not hold up the thread's messages.
    std::string text = closer.Text();
    EXPECT_NE(text.find("LVZ1\r\n"), std::string::npos) << text;
    EXPECT_TRUE(logged.Contains("OnCodecMissing: missing video decoder LVZ1 for " + Clip("unknown-fourcc.avi")))
        << logged.Text();
    PumpMessages(200);
    EXPECT_EQ(player_.GetState(), APLAYER_STATE_IDLE);
    EXPECT_TRUE(IsWindowVisible(windows_.host));
    ASSERT_EQ(player_.Open(Clip("green.mp4")), 1);
    // An equal handle shows that the player kept its instance after the failure and did not create
    // another.
    EXPECT_EQ(player_.engineHandle(), handle);
    ASSERT_TRUE(WaitForPicture());
    PumpMessages(400);
    EXPECT_TRUE(ColourNear(ScreenPixel(160, 120), RGB(0, 192, 0), 40));
}

}  // namespace
