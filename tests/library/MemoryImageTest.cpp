/*
 * Checks that an image loaded from bytes in memory exposes a live GDI+ handle with the right size,
 * and that a failed load leaves it empty. A global environment registered during static
 * initialisation starts GDI+ before the first test runs. Sample pictures come from the build's
 * assets folder. GDI+ is also asked directly for the width behind the handle, so the class's own
 * figures are not the sole evidence.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/GdiPlus.h"
#include "library/MemoryImage.h"

namespace {

class GdiPlusEnvironment : public ::testing::Environment {
    void SetUp() override { lv::StartGdiPlus(); }
};
// GoogleTest takes ownership of a registered environment and deletes it, so the raw new has no
// matching delete here.
const auto* const kGdiPlus = ::testing::AddGlobalTestEnvironment(new GdiPlusEnvironment);

std::string Asset(const char* name) { return lvtest::ReadFileBytes(lvtest::BuildDirectory() + "\\assets\\" + name); }

// What GDI+ itself says of the image behind a handle; 0 when it is no image.
UINT GdiPlusWidth(Gdiplus::GpImage* handle) {
    UINT width = 0;
    if (!handle || Gdiplus::DllExports::GdipGetImageWidth(handle, &width) != Gdiplus::Ok) return 0;
    return width;
}

TEST(MemoryImage, LoadsPicturesAndReplacesThemCompletely) {
    const std::string check = Asset("checkmark.png");
    const std::string icon = Asset("program.ico");
    ASSERT_GT(check.size(), 4u);
    ASSERT_GT(icon.size(), 4u);

    lv::MemoryImage image;
    EXPECT_EQ(image.Handle(), nullptr);
    EXPECT_EQ(image.Width(), 0);

    ASSERT_TRUE(image.LoadFromBytes(check));
    EXPECT_EQ(image.Width(), 64);
    EXPECT_EQ(image.Height(), 64);
    EXPECT_EQ(GdiPlusWidth(image.Handle()), 64u) << "the handle is the decoded picture";

    ASSERT_TRUE(image.LoadFromBytes(icon));
    EXPECT_EQ(image.Width(), 64);
    EXPECT_EQ(image.Height(), 64);
    EXPECT_EQ(GdiPlusWidth(image.Handle()), 64u) << "the handle follows the new picture";
}

TEST(MemoryImage, TooFewOrUndecodableBytesLeaveItEmpty) {
    const std::string check = Asset("checkmark.png");
    const std::string inputs[] = {"", "\x89", "\x89PNG", std::string(4, '\0'), "not a picture at all",
                                  check.substr(0, 40), std::string(1000, '\xFF')};
    for (const std::string& bytes : inputs) {
        lv::MemoryImage image;
        // Loading a good picture first makes the failed load prove that the old one was dropped;
        // on a fresh object the three checks below would hold anyway.
        ASSERT_TRUE(image.LoadFromBytes(check));
        EXPECT_FALSE(image.LoadFromBytes(bytes)) << bytes.size() << " bytes";
        EXPECT_EQ(image.Handle(), nullptr);
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.Height(), 0);
    }
}

TEST(MemoryImage, ClearOnEmptyAndRepeatedLoadsStayFlat) {
    lv::MemoryImage image;
    image.Clear();
    EXPECT_EQ(image.Handle(), nullptr);
    const std::string check = Asset("checkmark.png");
    // These first loads let one-time handles open before the count is taken. After that, one
    // handle leaked per load would add 500, far over the margin of 2.
    for (int i = 0; i < 50; ++i) image.LoadFromBytes(check);
    HANDLE self = GetCurrentProcess();
    DWORD handlesBefore = 0, handlesAfter = 0;
    GetProcessHandleCount(self, &handlesBefore);
    for (int i = 0; i < 500; ++i) image.LoadFromBytes(check);
    GetProcessHandleCount(self, &handlesAfter);
    EXPECT_LE(handlesAfter, handlesBefore + 2);
}

}  // namespace
