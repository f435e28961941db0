#pragma once
// A font as the toolkit's controls take it: a face and a size value. Other code reads a
// control's font and hands it to another control (the icon list takes the fonts of two
// labels), so it is a plain value; GDI fonts are made from it on demand and shared.
#include <windows.h>

#include <string>

namespace lv::toolkit {

constexpr int kDefaultFontSize = 9;  // points

struct Font {
    std::string face;  // GBK; empty means the toolkit's face, 宋体
    int size = 0;      // points; 0 means the toolkit's default size
    bool bold = false;

    // 宋体 (SimSun) at the given size value; 0 gives the default size.
    static Font SimSun(int size = 0);

    std::string Face() const;
    int PointSize() const { return size > 0 ? size : kDefaultFontSize; }
    bool operator==(const Font& other) const = default;
};

// A GDI font for the given DPI, owned by a process-wide cache (never delete it).
HFONT FontHandle(const Font& font, UINT dpi);

}  // namespace lv::toolkit
