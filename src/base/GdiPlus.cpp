/*
 * Starts GDI+ and keeps its token, which doubles as the mark that it has started; nothing here
 * shuts GDI+ down again before the process ends.
 */
#include "GdiPlus.h"

#include "Log.h"

namespace lv {
namespace {
ULONG_PTR g_gdiplusToken = 0;
}

void StartGdiPlus() {
    if (g_gdiplusToken != 0) return;
    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
    const Gdiplus::Status status = Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr);
    if (status != Gdiplus::Ok) LV_LOG_ERROR("GdiplusStartup failed: status %d", static_cast<int>(status));
}

ULONG_PTR GdiPlusToken() { return g_gdiplusToken; }

}  // namespace lv
