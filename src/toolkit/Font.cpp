#include "toolkit/Font.h"

#include <map>
#include <tuple>

#include "base/Handles.h"
#include "base/Text.h"

namespace lv::toolkit {
namespace {
// 宋体 in GBK.
const char kSimSun[] = "\xCB\xCE\xCC\xE5";

using FontKey = std::tuple<std::string, int, bool, UINT>;
std::map<FontKey, UniqueFont>& FontCache() {
    static std::map<FontKey, UniqueFont> cache;
    return cache;
}
}  // namespace

Font Font::SimSun(int size) { return Font{kSimSun, size, false}; }

std::string Font::Face() const { return face.empty() ? std::string(kSimSun) : face; }

HFONT FontHandle(const Font& font, UINT dpi) {
    FontKey key{font.Face(), font.PointSize(), font.bold, dpi};
    auto& cache = FontCache();
    auto found = cache.find(key);
    if (found != cache.end()) return found->second.get();
    LOGFONTW description{};
    description.lfHeight = -MulDiv(font.PointSize(), static_cast<int>(dpi), 72);
    description.lfWeight = font.bold ? FW_SEMIBOLD : FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfQuality = ANTIALIASED_QUALITY;
    std::wstring face = GbkToWide(font.Face());
    lstrcpynW(description.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT handle = CreateFontIndirectW(&description);
    cache.emplace(key, UniqueFont(handle));
    return handle;
}

}  // namespace lv::toolkit
