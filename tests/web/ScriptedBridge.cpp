// A stand-in for the browser engine that records every call the program makes and
// answers from a script the test sets, so that the program's side can be checked
// call by call. Built twice: as Installer32.dll and as libtransfer.dll.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "lumivane_browser.h"

namespace {
std::string g_log;

void Log(const std::string& entry) { g_log += entry + "\n"; }
}  // namespace

extern "C" {

// The pointer leads into the log itself, so the next recorded call or a clear can make it stale:
// copy the text first.
__declspec(dllexport) const char* ScriptedLog() { return g_log.c_str(); }
__declspec(dllexport) void ScriptedClearLog() { g_log.clear(); }

#ifdef SCRIPTED_INSTALLER

int __stdcall OpenInstaller(const char* folder, const char* dllName) {
    Log(std::string("OpenInstaller ") + folder + " " + dllName);
    return LoadLibraryA((std::string(folder) + "\\" + dllName).c_str()) ? 1 : 0;
}

#else

namespace {
// Lower case with no prefix or padding: reference 0x90 is logged as "90", a null window as "0".
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
    return text;
}

std::string g_text;
HWND g_window = nullptr;
lvb_events* g_events = nullptr;
lvb_settings g_settings{};
// Slot n holds the type registered for class 32000 + n, null until elibNewClass fills it.
const void* g_types[40] = {};
lvb_object g_eventWrappers[16];
int g_nextEventWrapper = 0;
}  // namespace

__declspec(dllexport) void ScriptedSetText(const char* text) { g_text = text; }
__declspec(dllexport) void ScriptedSetWindow(HWND window) { g_window = window; }
__declspec(dllexport) const lvb_settings* ScriptedSettings() { return &g_settings; }
__declspec(dllexport) lvb_events* ScriptedEvents() { return g_events; }
// An engine-owned wrapper of a registered type, as event arguments are.
__declspec(dllexport) lvb_object* ScriptedWrapper(int classNumber, uint32_t reference) {
    // Sixteen wrappers are handed out in a ring: the 17th call overwrites the first, so a test may
    // rely on the latest sixteen only.
    lvb_object* wrapper = &g_eventWrappers[g_nextEventWrapper++ % 16];
    wrapper->type = g_types[classNumber - 32000];
    wrapper->reference = reference;
    return wrapper;
}
__declspec(dllexport) const void* ScriptedRegisteredType(int classNumber) { return g_types[classNumber - 32000]; }

// Answers with the full size, terminator included, however small the buffer: "abc" gives 4, and a
// null buffer just asks for that size. A short buffer gets a cut, terminated text. An empty text
// gives 0 and leaves the buffer untouched.
int __stdcall ScriptedCopyText(char* buffer, int size) {
    if (g_text.empty()) return 0;
    if (buffer && size > 0) {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", g_text.c_str());
    }
    return static_cast<int>(g_text.size()) + 1;
}

void __stdcall elibNewClass(lvb_object* wrapper, int classNumber) {
    Log("elibNewClass " + std::to_string(classNumber) + " ref " + Hex(wrapper->reference));
    // Only 32001 to 32039 are kept, which holds the index to 1 to 39; other class numbers are just
    // logged.
    if (classNumber > 32000 && classNumber < 32040) g_types[classNumber - 32000] = wrapper->type;
}
int __stdcall elibRelease(uint32_t reference, int classNumber) {
    Log("elibRelease " + Hex(reference) + " " + std::to_string(classNumber));
    return 1;
}
int __stdcall elibAddRef(uint32_t reference, int classNumber) {
    Log("elibAddRef " + Hex(reference) + " " + std::to_string(classNumber));
    return 1;
}
int __stdcall elibBasisInterface(const lvb_settings* settings, lvb_events* events) {
    Log("elibBasisInterface");
    // The settings are copied, but the event table is kept by pointer, so the caller must keep it
    // alive for as long as ScriptedFire is used.
    g_settings = *settings;
    g_events = events;
    return 1;
}
int __stdcall lvbSetFrameRate(int framesPerSecond) {
    Log("lvbSetFrameRate " + std::to_string(framesPerSecond));
    return framesPerSecond;
}
int __stdcall elibCreateBrowser(const char* url, void* parent, int a, int b, int c, int d, int width, int height) {
    char text[160];
    std::snprintf(text, sizeof text, "elibCreateBrowser '%s' %p %d %d %d %d %d %d", url, parent, a, b, c, d, width, height);
    Log(text);
    return 1;
}
void __stdcall elibGetBrowserObject(void* window, lvb_object* browser) {
    Log("elibGetBrowserObject " + Hex(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))));
    // The null check matters because g_window starts as null: without it a null window would match
    // and be given a browser.
    browser->reference = window && window == g_window ? 0x70 : 0;
}
void __stdcall elibGetMainFrame(uint32_t browser, lvb_object* frame) {
    Log("elibGetMainFrame " + Hex(browser));
    frame->reference = 0x90;
}
void* __stdcall elibGetWindowHandle(uint32_t browser) {
    Log("elibGetWindowHandle " + Hex(browser));
    return g_window;
}
void __stdcall elibLoadURL(uint32_t frame, const char* url) { Log("elibLoadURL " + Hex(frame) + " '" + url + "'"); }
int __stdcall elibGetURL(uint32_t frame, char* buffer, int size) {
    Log("elibGetURL " + Hex(frame) + " " + std::to_string(size));
    return ScriptedCopyText(buffer, size);
}
int __stdcall elibGetCmdString(uint32_t cmd, char* buffer, int size) {
    Log("elibGetCmdString " + Hex(cmd) + " " + std::to_string(size));
    return ScriptedCopyText(buffer, size);
}
void __stdcall elibAddCmdAppendSwitch(uint32_t cmd, const char* name) {
    Log("elibAddCmdAppendSwitch " + Hex(cmd) + " " + name);
}
void __stdcall elibAddCmdAppendSwitchWithValue(uint32_t cmd, const char* name, const char* value) {
    Log("elibAddCmdAppendSwitchWithValue " + Hex(cmd) + " " + name + " " + value);
}
void __stdcall elibMmAddSubMenu(uint32_t menu, int id, const char* label, lvb_object* sub) {
    Log("elibMmAddSubMenu " + Hex(menu));
    sub->reference = 0x55;
}
int __stdcall elibGetRequestPostData(uint32_t request, void* buffer, int size) {
    Log("elibGetRequestPostData " + Hex(request) + " " + std::to_string(size));
    // Unlike ScriptedCopyText, this copies everything or nothing and counts no terminator: five
    // bytes asked for with a buffer of four leave it untouched and still return 5.
    if (buffer && size >= static_cast<int>(g_text.size())) memcpy(buffer, g_text.data(), g_text.size());
    return static_cast<int>(g_text.size());
}

#endif

}  // extern "C"

#ifndef SCRIPTED_INSTALLER
// Calls an operation of the event table with the given words, the way an engine does,
// and reports how many bytes of arguments the operation left on the stack: 0 when it
// takes exactly the object and those words.
extern "C" intptr_t ScriptedCallWords(const void* operation, void* self, const uint32_t* words, int count,
                                      intptr_t* answer);
// The words are pushed last to first and then the object, so the operation finds the object first.
// EDI keeps the stack pointer from before the pushes. With two words 12 bytes go on the stack: an
// operation that removes 12 gives 0, one that removes 8 gives 4, and one that removes too many
// gives a negative number. ESP is then put back from EDI, so that the saved registers are popped
// from the right place whatever the operation did.
asm(R"(
    .text
    .globl _ScriptedCallWords
_ScriptedCallWords:
    push %ebp
    mov %esp, %ebp
    push %ebx
    push %esi
    push %edi
    mov 20(%ebp), %ecx
    mov 16(%ebp), %esi
    mov %esp, %edi
1:  test %ecx, %ecx
    jz 2f
    dec %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:  pushl 12(%ebp)
    call *8(%ebp)
    mov 24(%ebp), %ecx
    mov %eax, (%ecx)
    mov %edi, %eax
    sub %esp, %eax
    mov %edi, %esp
    pop %edi
    pop %esi
    pop %ebx
    pop %ebp
    ret
)");

extern "C" __declspec(dllexport) intptr_t ScriptedFire(int index, const uint32_t* words, int count, intptr_t* answer) {
    // Events count from 1, so event 1 is operations[0]. On -1000 nothing was called and answer is
    // not written.
    if (!g_events || index < 1 || index > LVB_EVENT_COUNT) return -1000;
    return ScriptedCallWords(g_events->operations[index - 1], g_events, words, count, answer);
}
#endif
