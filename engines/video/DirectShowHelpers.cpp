/*
 * Copies and frees the strings and media types that DirectShow passes between filters. Format
 * blocks and strings come from the COM task allocator, so either side of an interface can free
 * them.
 */
#include "DirectShowHelpers.h"

#include <dvdmedia.h>
#include <uuids.h>

#include <cstring>

namespace lv::video {

WCHAR* CoTaskString(const WCHAR* text) {
    size_t bytes = (wcslen(text) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc(bytes));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
}

// Leaves the structure itself to its owner; the cleared fields make a second call harmless.
void FreeMediaTypeContents(AM_MEDIA_TYPE& type) {
    if (type.cbFormat && type.pbFormat) CoTaskMemFree(type.pbFormat);
    if (type.pUnk) type.pUnk->Release();
    type.pbFormat = nullptr;
    type.cbFormat = 0;
    type.pUnk = nullptr;
}

// Overwrites target without freeing it, so it must own nothing beforehand. The copy gets its own
// format block and its own reference on pUnk.
HRESULT CopyMediaType(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source) {
    target = source;
    target.pbFormat = nullptr;
    target.cbFormat = 0;
    if (source.cbFormat && source.pbFormat) {
        target.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source.cbFormat));
        if (!target.pbFormat) return E_OUTOFMEMORY;
        std::memcpy(target.pbFormat, source.pbFormat, source.cbFormat);
        target.cbFormat = source.cbFormat;
    }
    if (target.pUnk) target.pUnk->AddRef();
    return S_OK;
}

// Points into the type's format block, so it is valid no longer than that.
const BITMAPINFOHEADER* BitmapHeaderOf(const AM_MEDIA_TYPE* type) {
    if (type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER) && type->pbFormat)
        return &reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader;
    if (type->formattype == FORMAT_VideoInfo2 && type->cbFormat >= sizeof(VIDEOINFOHEADER2) && type->pbFormat)
        return &reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat)->bmiHeader;
    return nullptr;
}

IPin* AddRefPin(IPin* pin) {
    pin->AddRef();
    return pin;
}

}  // namespace lv::video
