#include "toolkit/Control.h"

#include "base/Handles.h"
#include "base/Log.h"
#include "toolkit/Focus.h"

namespace lv::toolkit::detail {
namespace {
constexpr const char* kNameProperty = "LvName";
constexpr const char* kNameAtomProperty = "LvNameAtom";

}  // namespace

void AttachName(HWND window, const std::string& name) {
    SetPropA(window, kNameProperty, reinterpret_cast<HANDLE>(const_cast<char*>(name.c_str())));
    if (!name.empty() && name.size() < 255) {
        ATOM atom = GlobalAddAtomA(name.c_str());
        if (atom) SetPropA(window, kNameAtomProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
    }
}

void DetachName(HWND window) {
    if (!window) return;
    RemovePropA(window, kNameProperty);
    ClearCreationOrder(window);
    if (HANDLE atom = RemovePropA(window, kNameAtomProperty)) {
        GlobalDeleteAtom(static_cast<ATOM>(reinterpret_cast<UINT_PTR>(atom)));
    }
}


bool TrackMouseLeave(HWND window, bool& tracking) {
    if (tracking) return false;
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
    tracking = TrackMouseEvent(&track) != FALSE;
    return true;
}


HWND CreateControlWindow(const char* className, WNDPROC procedure, HWND parent, int x, int y, int width,
                         int height, DWORD style, DWORD exStyle, const char* text, void* self) {
    RegisterWindowClassOnce(className, procedure, CS_DBLCLKS);
    const toolkit::Scale scale = toolkit::Scale::Of(parent);
    DWORD childStyle = parent ? WS_CHILD | WS_CLIPSIBLINGS : WS_POPUP;
    HWND window = CreateWindowExA(exStyle, className, text, childStyle | WS_VISIBLE | style, scale.Px(x),
                                  scale.Px(y), scale.Px(width), scale.Px(height), parent, nullptr,
                                  GetModuleHandleA(nullptr), self);
    if (!window) LV_LOG_LAST_ERROR("CreateWindowEx %s \"%s\"", className, text ? text : "");
    // Wine puts a new child below its siblings; a control made later must lie above the
    // skin and the groups made before it, as on Windows.
    if (window && parent) SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (window) StampCreationOrder(window);
    return window;
}

}  // namespace lv::toolkit::detail
