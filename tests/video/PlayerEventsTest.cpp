// The player against a scripted engine, where a test must choose when events arrive.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "HostStandIn.h"
#include "TestSupport.h"
#include "settings/Settings.h"
#include "video/VideoPlayer.h"

using namespace lvtest;

namespace {

// Control side of the scripted engine: the tests fire its events by hand and read back, line by
// line, the calls the player made. The argument of reset is the result the next Open gets, and
// reset also empties the log.
struct Script {
    HMODULE module = nullptr;
    const char*(__stdcall* log)() = nullptr;
    void(__stdcall* reset)(int) = nullptr;
    void(__stdcall* setConfig)(int, const char*) = nullptr;
    void(__stdcall* fireProgress)(int, int, int) = nullptr;
    void(__stdcall* fireStatus)(int, int) = nullptr;
    void(__stdcall* fireReady)() = nullptr;
    void(__stdcall* fireCodecMissing)(const char*) = nullptr;

    // Gives false when the library or one of its seven exports is absent, so SetUp stops before a
    // null pointer is called. The library is not freed, so it stays loaded from one test to the
    // next.
    bool Load() {
        // Loaded first by full path: the player binds to the module of that name.
        module = LoadLibraryA((BuildDirectory() + "\\tests\\scripted\\APlayerCaller.dll").c_str());
        if (!module) return false;
        log = reinterpret_cast<decltype(log)>(GetProcAddress(module, "Script_Log"));
        reset = reinterpret_cast<decltype(reset)>(GetProcAddress(module, "Script_Reset"));
        setConfig = reinterpret_cast<decltype(setConfig)>(GetProcAddress(module, "Script_SetConfig"));
        fireProgress = reinterpret_cast<decltype(fireProgress)>(GetProcAddress(module, "Script_FireProgress"));
        fireStatus = reinterpret_cast<decltype(fireStatus)>(GetProcAddress(module, "Script_FireStatus"));
        fireReady = reinterpret_cast<decltype(fireReady)>(GetProcAddress(module, "Script_FireReady"));
        fireCodecMissing = reinterpret_cast<decltype(fireCodecMissing)>(GetProcAddress(module, "Script_FireCodecMissing"));
        return log && reset && setConfig && fireProgress && fireStatus && fireReady && fireCodecMissing;
    }
    std::string Log() const { return log(); }
};

class PlayerEventsTest : public ::testing::Test {
protected:
    // Each test starts without a settings file. The second reset drops the line logged by Create,
    // so a test's log holds just the calls it causes itself.
    void SetUp() override {
        ASSERT_TRUE(script_.Load());
        DeleteFileA(lv::SettingsPath().c_str());
        script_.reset(1);
        player_.Create(windows_.videoSurface, 0, 0, 320, 240);
        script_.reset(1);
    }
    void TearDown() override { DeleteFileA(lv::SettingsPath().c_str()); }

    Script script_;
    HostStandIn windows_;
    // Members are destroyed in reverse order, so the player goes before windows_, through which it
    // shows windows and reads the slider.
    lv::VideoPlayer player_{windows_};
};

TEST_F(PlayerEventsTest, CreatePassesTheRectangleAndZeros) {
    script_.reset(1);
    lv::VideoPlayer other{windows_};
    // 0x5151 is 20817 in decimal, the handle seen in the expected logs. The scripted engine gives
    // this same handle to player_ and to this second player.
    EXPECT_EQ(other.Create(windows_.videoSurface, 0, 0, 320, 240), 0x5151);
    EXPECT_EQ(other.engineHandle(), 0x5151);
    EXPECT_EQ(script_.Log(), "Create 0 0 320 240 0 parent\n");
}

TEST_F(PlayerEventsTest, OpenWritesTheSettingsBeforeAskingTheEngine) {
    std::string path = "C:\\videos\\\xC9\xBD\xBA\xA3.mp4";  // 山海.mp4
    EXPECT_EQ(player_.Open(path), 1);
    // The catalog and mode in this line are the settings as they stood when OpenA was called, so
    // writing them after the call would fail here.
    EXPECT_EQ(script_.Log(), "OpenA 20817 " + path + " catalog=" + path + " mode=1\n");
    EXPECT_EQ(player_.currentVideoPath(), path);
    EXPECT_TRUE(IsWindowVisible(windows_.host)) << "a non-zero result shows the host window";
    EXPECT_EQ(windows_.clearWebPageCalls, 1);
}

TEST_F(PlayerEventsTest, ZeroFromTheEngineLeavesTheHostAsItWas) {
    script_.reset(0);
    EXPECT_EQ(player_.Open("C:\\nothing.mp4"), 0);
    EXPECT_FALSE(IsWindowVisible(windows_.host));
    // The surface is a child of a hidden host, so IsWindowVisible reports false even after it was
    // shown. The WS_VISIBLE style bit tells that ShowWindow reached it.
    EXPECT_TRUE(IsWindowVisible(windows_.videoSurface) || GetWindowLongA(windows_.videoSurface, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(lv::ReadSetting("Catalog"), "C:\\nothing.mp4");
}

struct StatusCase { int first; int second; bool shows; };
class PlayerStatusTest : public PlayerEventsTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(PlayerStatusTest, OnlyAZeroSecondNumberShowsTheHost) {
    // The text searched for below ends in a space, so error 1 is not taken for a longer number
    // such as 10.
    LogCapture logged;
    script_.fireStatus(GetParam().first, GetParam().second);
    EXPECT_EQ(IsWindowVisible(windows_.host) != FALSE, GetParam().shows);
    EXPECT_EQ(script_.Log(), "") << "status makes no engine call";
    // An error is logged; the user sees nothing of it.
    EXPECT_EQ(logged.Contains("video engine error " + std::to_string(GetParam().second) + " "), !GetParam().shows)
        << logged.Text();
}

// 0x80004005 as an int is -2147467259, and that is the number looked for in the log. The first
// number takes the values 0, 2 and 3, and 0 and 3 each occur with both outcomes.
INSTANTIATE_TEST_SUITE_P(Numbers, PlayerStatusTest,
                         ::testing::Values(StatusCase{3, 0, true}, StatusCase{0, 0, true}, StatusCase{3, 1, false},
                                           StatusCase{0, -1, false}, StatusCase{2, static_cast<int>(0x80004005), false}));

// The engine's callbacks carry no player: they must reach the one that owns the instance
// now, and nothing once it is gone (a player freed under a live instance used to be
// called through a stale pointer).
TEST_F(PlayerEventsTest, EventsFollowThePlayerThatOwnsTheInstance) {
    windows_.sliderPosition = 41;
    // Moving hands over the instance and its events: the ready event below must set the volume
    // through the new owner.
    lv::VideoPlayer moved = std::move(player_);
    EXPECT_EQ(moved.engineHandle(), 0x5151);
    EXPECT_EQ(player_.engineHandle(), 0) << "the moved-from player holds no instance";
    script_.fireReady();
    EXPECT_EQ(script_.Log(), "SetVolume 20817 41\nSetConfigA 20817 119 1\n");

    script_.reset(1);
    {
        lv::VideoPlayer gone{windows_};
        windows_.sliderPosition = 42;
        // This Create returns the handle that moved also holds and takes over its events. When
        // gone is destroyed they do not go back to moved, which is still alive.
        gone.Create(windows_.videoSurface, 0, 0, 320, 240);
    }
    // Drops what creating and destroying gone logged. A ready event that reached a player would
    // add a SetVolume line, and status 3, 0 would show the host.
    script_.reset(1);
    script_.fireProgress(100, 2000, 3);
    script_.fireReady();
    script_.fireStatus(3, 0);
    EXPECT_EQ(script_.Log(), "") << "no player takes the events of an instance whose player is gone";
    EXPECT_FALSE(IsWindowVisible(windows_.host));
}

TEST_F(PlayerEventsTest, ReadyAppliesTheSliderAsItIsAtTheEvent) {
    windows_.sliderPosition = 80;
    lv::WriteSetting("Volume", "80");
    player_.Open("C:\\a.mp4");
    windows_.sliderPosition = 17;  // the user moves the slider while the file opens
    script_.reset(1);
    script_.fireReady();
    // 17 rules out both the slider value at the time of Open and the one in the settings file,
    // which were 80.
    EXPECT_EQ(script_.Log(), "SetVolume 20817 17\nSetConfigA 20817 119 1\n");
}

TEST_F(PlayerEventsTest, MissingDecoderShowsTheMessageThenClosesAndShowsTheHost) {
    // The watcher has to run before the event is fired, since the box waits for an answer and
    // nothing else in this test gives one.
    MessageBoxCloser closer("\xD0\xC5\xCF\xA2\xA3\xBA", 10000);  // 信息：
    closer.watchDisabled = windows_.host;
    // The host is enabled first, so a disabled state seen by the watcher comes from the box.
    EnableWindow(windows_.host, TRUE);
    std::string name = "HEVC";
    script_.fireCodecMissing(name.c_str());
    // 缺少解码器HEVC / 请下载后解压到codecs目录!
    EXPECT_EQ(closer.Text(), "\xC8\xB1\xC9\xD9\xBD\xE2\xC2\xEB\xC6\xF7HEVC\r\n"
                             "\xC7\xEB\xCF\xC2\xD4\xD8\xBA\xF3\xBD\xE2\xD1\xB9\xB5\xBD" "codecs" "\xC4\xBF\xC2\xBC!");
    // A task-modal box without an owner still disables the top-level windows of its thread, so
    // this and the next check hold together.
    EXPECT_EQ(closer.OwnerSeen(), nullptr);
    EXPECT_TRUE(closer.TaskModalSeen()) << "the program's windows are disabled while the message is up";
    // Close without Destroy keeps the handle valid, which the second Open below depends on.
    EXPECT_EQ(script_.Log(), "Close 20817\n");
    EXPECT_TRUE(IsWindowVisible(windows_.host));
    // The same instance opens the next file.
    script_.reset(1);
    EXPECT_EQ(player_.Open("C:\\b.mp4"), 1);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(script_.Log().rfind("OpenA 20817 C:\\b.mp4", 0), 0u);
}

TEST_F(PlayerEventsTest, CodecPackAddressIsAnHttpsZip) {
    std::string url = lv::kCodecPackUrl;
    EXPECT_EQ(url.rfind("https://", 0), 0u);
    EXPECT_GE(url.size(), 20u);
    EXPECT_EQ(url.substr(url.size() - 11), "/codecs.zip");
}

struct GroupCase { const char* available; int result; const char* log; };
class PlayerOptionGroupTest : public PlayerEventsTest, public ::testing::WithParamInterface<GroupCase> {};

// Only the exact text "1" in option 601 counts as available: "1 ", "0" and an unset option all
// give 0 and set nothing. Reading the option adds no log line.
TEST_P(PlayerOptionGroupTest, EnableSetsTheGroupOnlyWhenAvailable) {
    if (GetParam().available) script_.setConfig(601, GetParam().available);
    EXPECT_EQ(player_.EnableOptionGroup("caption", 12, -3), GetParam().result);
    EXPECT_EQ(script_.Log(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Availability, PlayerOptionGroupTest,
    ::testing::Values(GroupCase{"1", 1,
                                "SetConfigA 20817 602 1\nSetConfigA 20817 606 12\nSetConfigA 20817 607 -3\n"
                                "SetConfigA 20817 612 caption\n"},
                      GroupCase{"0", 0, ""}, GroupCase{nullptr, 0, ""}, GroupCase{"1 ", 0, ""}));

TEST_F(PlayerEventsTest, DisableGroupAndPassThroughCalls) {
    player_.DisableOptionGroup();
    player_.Pause();
    player_.Play();
    EXPECT_EQ(player_.GetDuration(), 1234);
    EXPECT_FALSE(player_.GetVersion().has_value());
    EXPECT_FALSE(player_.GetConfig(42).has_value());
    script_.setConfig(42, "x");
    EXPECT_EQ(player_.GetConfig(42), std::optional<std::string>("x"));
    player_.Destroy();
    // The log keeps the order of the calls. GetVersion and GetConfig add no line to it, while
    // GetDuration does.
    EXPECT_EQ(script_.Log(), "SetConfigA 20817 602 0\nPause 20817\nPlay 20817\nGetDuration 20817\nDestroy 20817\n");
}

TEST_F(PlayerEventsTest, CallsBeforeCreatePassHandleZero) {
    lv::VideoPlayer fresh{windows_};
    fresh.Pause();
    // Move assignment takes the handle and leaves 0 behind. Calls on a player without an instance
    // still reach the engine, with handle 0, as the last line of the log shows.
    fresh = std::move(player_);
    fresh.Close();
    player_.Close();
    EXPECT_EQ(script_.Log(), "Pause 0\nClose 20817\nClose 0\n");
}

}  // namespace
