#pragma once
// Fixed places of the gallery's windows, shared with the screenshot test.
#include <windows.h>

namespace lv::gallery {

constexpr RECT kFrame{10, 10, 1262, 560};
constexpr unsigned kSkinColour = 0xFF2B5CE6;
constexpr int kListLeft = 190;
constexpr int kListTop = 44;
constexpr int kSelectedItem = 3;

constexpr const char* kBackdropName = "Lumivane.GalleryBackdrop";
constexpr RECT kBackdrop{10, 580, 610, 790};
constexpr COLORREF kBackdropColour = RGB(0, 160, 80);
constexpr const char* kOpaqueName = "不透明窗口";
constexpr const char* kFadedName = "半透明窗口";
constexpr RECT kOpaqueSample{40, 610, 290, 760};
constexpr RECT kFadedSample{330, 610, 580, 760};
constexpr unsigned kSampleColour = 0xFFDC2828;  // red 220, green 40, blue 40

constexpr POINT kMenuAt{700, 600};

}  // namespace lv::gallery
