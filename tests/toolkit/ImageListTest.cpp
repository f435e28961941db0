#include <gtest/gtest.h>

#include "ToolkitTest.h"
#include "base/Handles.h"
#include "toolkit/ImageList.h"

namespace {
using namespace lvtest;
using lv::toolkit::DrawPicture;
using lv::toolkit::ImageList;
using lv::toolkit::PictureFit;
using lv::toolkit::PictureSize;

struct DecodeCase {
    const char* file;  // under the test pictures; "" for empty bytes
    const char* bytes; // used when file is null
    int width;         // stored size; 0 for "draws nothing"
    int height;
};

// Draws the picture into a white 64 x 64 bitmap and reads one pixel.
COLORREF DrawnPixel(int picture, PictureFit fit, int x, int y, bool* drew = nullptr) {
    HDC screen = GetDC(nullptr);
    lv::UniqueDeleteDc dc(CreateCompatibleDC(screen));
    lv::UniqueBitmap bitmap(CreateCompatibleBitmap(screen, 64, 64));
    ReleaseDC(nullptr, screen);
    lv::SelectObjectScope selected(dc.get(), bitmap.get());
    RECT all{0, 0, 64, 64};
    lv::UniqueBrush white(CreateSolidBrush(RGB(255, 255, 255)));
    FillRect(dc.get(), &all, white.get());
    bool result = DrawPicture(dc.get(), picture, all, fit);
    if (drew) *drew = result;
    return GetPixel(dc.get(), x, y);
}

COLORREF DrawnCentre(int picture, PictureFit fit, bool* drew = nullptr) {
    return DrawnPixel(picture, fit, 32, 32, drew);
}

TEST(ImageList, EveryAddGivesANewIndexAndOnlyImagesDraw) {
    const DecodeCase cases[] = {
        {"red40x30.png", nullptr, 40, 30},
        {"blue64x48.bmp", nullptr, 64, 48},
        {"lime20x20.gif", nullptr, 20, 20},
        {"preview1080.jpg", nullptr, 284, 160},  // scaled to cover the default 160 x 160
        {nullptr, "", 0, 0},
        {nullptr, "this is not a picture", 0, 0},
        {"truncated.png", nullptr, 0, 0},
    };
    ImageList list;
    int previous = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const DecodeCase& c = cases[i];
        SCOPED_TRACE(c.file ? c.file : c.bytes);
        std::string bytes = c.file ? TestImage(c.file) : std::string(c.bytes);
        if (c.file) {
            ASSERT_FALSE(bytes.empty()) << "test picture missing";
        }
        int index = list.Add(bytes);
        EXPECT_EQ(index, static_cast<int>(i));
        int picture = list.PictureAt(index);
        EXPECT_NE(picture, 0);
        EXPECT_NE(picture, previous);
        previous = picture;
        SIZE size = PictureSize(picture);
        EXPECT_EQ(size.cx, c.width);
        EXPECT_EQ(size.cy, c.height);
        bool drew = false;
        DrawnCentre(picture, PictureFit::Contain, &drew);
        EXPECT_EQ(drew, c.width > 0);
    }
    EXPECT_EQ(list.Count(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(list.PictureAt(-1), 0);
    EXPECT_EQ(list.PictureAt(list.Count()), 0);
}

TEST(ImageList, DrawnPicturesShowTheirColours) {
    ImageList list;
    int red = list.PictureAt(list.Add(TestImage("red40x30.png")));
    int blue = list.PictureAt(list.Add(TestImage("blue64x48.bmp")));
    int broken = list.PictureAt(list.Add("GIF89a broken"));
    EXPECT_TRUE(ColourNear(DrawnCentre(red, PictureFit::Cover), RGB(255, 0, 0), 8));
    EXPECT_TRUE(ColourNear(DrawnCentre(blue, PictureFit::Stretch), RGB(0, 0, 255), 8));
    EXPECT_EQ(DrawnCentre(broken, PictureFit::Contain), RGB(255, 255, 255));
}

TEST(ImageList, SizeLimitKeepsLargePicturesJustCoveringIt) {
    ImageList list;
    list.SetPictureSizeLimit(150, 150);
    int preview = list.PictureAt(list.Add(TestImage("preview1080.jpg")));
    EXPECT_EQ(PictureSize(preview).cx, 267);
    EXPECT_EQ(PictureSize(preview).cy, 150);
    // Shrinking keeps the colours, for opaque photos and pictures with alpha alike.
    ImageList thumbnails;
    thumbnails.SetPictureSizeLimit(40, 40);
    int blue = thumbnails.PictureAt(thumbnails.Add(TestImage("blue640x480.bmp")));
    int red = thumbnails.PictureAt(thumbnails.Add(TestImage("red40x30.png")));
    EXPECT_EQ(PictureSize(blue).cx, 53);
    EXPECT_EQ(PictureSize(blue).cy, 40);
    EXPECT_EQ(PictureSize(red).cx, 40) << "a picture as small as the limit is not scaled";
    EXPECT_TRUE(ColourNear(DrawnCentre(blue, PictureFit::Stretch), RGB(0, 0, 255), 4));
    thumbnails.SetPictureSizeLimit(10, 10);
    int tinyRed = thumbnails.PictureAt(thumbnails.Add(TestImage("red40x30.png")));
    EXPECT_EQ(PictureSize(tinyRed).cx, 13);
    EXPECT_TRUE(ColourNear(DrawnCentre(tinyRed, PictureFit::Stretch), RGB(255, 0, 0), 4));
    // Pictures smaller than the limit are kept as they are.
    int small = list.PictureAt(list.Add(TestImage("lime20x20.gif")));
    EXPECT_EQ(PictureSize(small).cx, 20);
}

TEST(ImageList, CroppingKeepsOnlyTheCentreACoverDrawShows) {
    ImageList whole, cropped;
    whole.SetPictureSizeLimit(50, 50);
    cropped.SetPictureSizeLimit(50, 50, true);
    int wide = whole.PictureAt(whole.Add(TestImage("bands300x100.png")));
    int centre = cropped.PictureAt(cropped.Add(TestImage("bands300x100.png")));
    EXPECT_EQ(PictureSize(wide).cx, 150);
    EXPECT_EQ(PictureSize(centre).cx, 50);
    EXPECT_EQ(PictureSize(centre).cy, 50);
    // A cover draw of either shows the lime centre; the cropped one holds nothing else.
    EXPECT_TRUE(ColourNear(DrawnCentre(wide, PictureFit::Cover), RGB(0, 255, 0), 8));
    EXPECT_TRUE(ColourNear(DrawnCentre(centre, PictureFit::Cover), RGB(0, 255, 0), 8));
    EXPECT_TRUE(ColourNear(DrawnPixel(centre, PictureFit::Stretch, 1, 32), RGB(0, 255, 0), 8));
    EXPECT_TRUE(ColourNear(DrawnPixel(wide, PictureFit::Stretch, 1, 32), RGB(255, 0, 0), 8));
    // Pictures within the limit are not cut.
    int small = cropped.PictureAt(cropped.Add(TestImage("red40x30.png")));
    EXPECT_EQ(PictureSize(small).cx, 40);
    EXPECT_EQ(PictureSize(small).cy, 30);
}

TEST(ImageList, ClearForgetsPicturesAndStartsIndexesAgain) {
    ImageList list;
    int first = list.PictureAt(list.Add(TestImage("red40x30.png")));
    ImageList other;
    int kept = other.PictureAt(other.Add(TestImage("red40x30.png")));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(PictureSize(first).cx, 0) << "a cleared picture still draws";
    EXPECT_EQ(PictureSize(kept).cx, 40) << "clearing one list touched another";
    EXPECT_EQ(list.Add(TestImage("red40x30.png")), 0);
    EXPECT_NE(list.PictureAt(0), first);
    EXPECT_EQ(DrawnCentre(0, PictureFit::Contain), RGB(255, 255, 255)) << "picture number 0 is none";
}

}  // namespace
