#include "GdiPlus.h"

namespace lv {
namespace {
ULONG_PTR g_gdiplusToken = 0;
}

void StartGdiPlus() {
    if (g_gdiplusToken != 0) return;
    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
    Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr);
}

ULONG_PTR GdiPlusToken() { return g_gdiplusToken; }

}  // namespace lv
