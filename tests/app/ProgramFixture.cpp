#include "ProgramFixture.h"

namespace lvtest {

HWND PanelWindowOf(DWORD processId) {
    return FindVisibleWindowOf(processId, [](HWND w) { return WindowText(w) == "Lumivane"; });
}

ProgramFixture::ProgramFixture() = default;

ProgramFixture::~ProgramFixture() {
    for (auto& p : processes_) {
        if (HWND panel = PanelWindowOf(p->id)) PostMessageA(panel, WM_CLOSE, 0, 0);
        if (p->Wait(5000) == STILL_ACTIVE) p->Kill();
    }
}

Process& ProgramFixture::Start() {
    processes_.push_back(std::make_unique<Process>(
        StartProcess("\"" + runDirectory_.programPath() + "\"", runDirectory_.path())));
    return *processes_.back();
}

HWND ProgramFixture::StartAndWaitForPanel(Process** started, DWORD timeoutMs) {
    Process& p = Start();
    if (started) *started = &p;
    HWND panel = nullptr;
    WaitUntil([&] { return (panel = PanelWindowOf(p.id)) != nullptr; }, timeoutMs);
    return panel;
}

}  // namespace lvtest
