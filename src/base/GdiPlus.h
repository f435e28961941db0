#pragma once
// GDI+ flat API owners. GDI+ has to be started (lv::StartGdiPlus) before any use.
#include <windows.h>
#include <gdiplus.h>
#include "Handles.h"

namespace lv {

namespace detail {
inline void CloseGpImage(Gdiplus::GpImage* p) { Gdiplus::DllExports::GdipDisposeImage(p); }
inline void CloseGpGraphics(Gdiplus::GpGraphics* p) { Gdiplus::DllExports::GdipDeleteGraphics(p); }
inline void CloseGpBrush(Gdiplus::GpBrush* p) { Gdiplus::DllExports::GdipDeleteBrush(p); }
inline void CloseGpPath(Gdiplus::GpPath* p) { Gdiplus::DllExports::GdipDeletePath(p); }
inline void CloseGpPen(Gdiplus::GpPen* p) { Gdiplus::DllExports::GdipDeletePen(p); }
inline void CloseGpImageAttributes(Gdiplus::GpImageAttributes* p) { Gdiplus::DllExports::GdipDisposeImageAttributes(p); }
}  // namespace detail

using UniqueGpImage = UniqueAny<Gdiplus::GpImage*, detail::CloseGpImage>;
using UniqueGpGraphics = UniqueAny<Gdiplus::GpGraphics*, detail::CloseGpGraphics>;
using UniqueGpBrush = UniqueAny<Gdiplus::GpBrush*, detail::CloseGpBrush>;
using UniqueGpPath = UniqueAny<Gdiplus::GpPath*, detail::CloseGpPath>;
using UniqueGpPen = UniqueAny<Gdiplus::GpPen*, detail::CloseGpPen>;
using UniqueGpImageAttributes = UniqueAny<Gdiplus::GpImageAttributes*, detail::CloseGpImageAttributes>;

// Starts GDI+ once per process (the token stays 0 until then); later calls do nothing.
void StartGdiPlus();
ULONG_PTR GdiPlusToken();

}  // namespace lv
