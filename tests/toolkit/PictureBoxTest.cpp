#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "ToolkitTest.h"
#include "toolkit/PictureBox.h"

namespace {
using namespace lvtest;
using lv::toolkit::PictureBox;

TEST(PictureBox, PlaysAnAnimatedGifThroughToItsLastFrame) {
    TestWindow window;
    PictureBox box;
    ASSERT_TRUE(box.Create(window.hwnd(), "图片框EX1", 0, 0, 400, 400));
    std::vector<int> frames;
    box.onFrameShown = [&](int frame) { frames.push_back(frame); };
    std::string gif = TestImage("frames114.gif");
    ASSERT_FALSE(gif.empty());
    DWORD start = GetTickCount();
    box.SetPicture(gif);
    EXPECT_EQ(box.frameCount(), 114);
    EXPECT_EQ(box.currentFrame(), 1);
    // Polled the way the splash polls it: until the frame shown is the last.
    ASSERT_TRUE(WaitUntil([&] { return box.currentFrame() == box.frameCount(); }, 60000, 1));
    DWORD elapsed = GetTickCount() - start;
    std::printf("loaded and played 114 frames in %lu ms (4520 ms of delays)\n", static_cast<unsigned long>(elapsed));
    ASSERT_GE(frames.size(), 114u);
    for (int i = 0; i < 114; ++i) EXPECT_EQ(frames[static_cast<size_t>(i)], i + 1) << "frames out of order";
    // 113 delays of 40 ms: played by the delays, not as fast as possible.
    EXPECT_GE(elapsed, 113u * 40 - 100);
    // It loops forever: the first frame comes again, right after the last (read from the
    // frames reported, since a busy machine may show it between two polls).
    ASSERT_TRUE(WaitUntil([&] { return frames.size() > 114; }, 5000, 1));
    EXPECT_EQ(frames[114], 1);
}

TEST(PictureBox, AnEmptyPictureClearsTheBox) {
    TestWindow window;
    PictureBox box;
    ASSERT_TRUE(box.Create(window.hwnd(), "图片框EX1", 0, 0, 200, 200));
    box.SetPicture(TestImage("frames114.gif"));
    box.ClearPicture();
    EXPECT_EQ(box.frameCount(), 0);
    EXPECT_EQ(box.currentFrame(), 0);
    int shown = 0;
    box.onFrameShown = [&](int) { ++shown; };
    PumpMessages(200);
    EXPECT_EQ(shown, 0) << "a cleared animation still plays";
    box.SetPicture("not a picture");
    EXPECT_EQ(box.frameCount(), 0);
    box.SetPicture(TestImage("red40x30.png"));
    EXPECT_EQ(box.frameCount(), 1);
    EXPECT_EQ(box.currentFrame(), 1);
}

TEST(PictureBox, OpacityFadesTheBoxOverItsParent) {
    TestWindow window(100, 100, 300, 300);  // the test window's ground is white
    PictureBox box;
    ASSERT_TRUE(box.Create(window.hwnd(), "图片框EX1", 0, 0, 300, 300));
    box.SetGround(RGB(0, 0, 0));
    struct Case { int opacity; int expected; };
    const Case cases[] = {{255, 0}, {0, 255}, {128, 127}, {-40, 255}, {999, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        box.SetOpacity(c.opacity);
        Settle(80);
        // Behind the box is its parent's class background, white.
        COLORREF pixel = ScreenPixel(250, 250);
        EXPECT_NEAR(GetRValue(pixel), c.expected, 8);
    }
    EXPECT_EQ(box.opacity(), 255);
}

}  // namespace
