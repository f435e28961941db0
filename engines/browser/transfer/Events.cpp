// The caller's event object: each event is one call of an operation of its table, one
// at a time, with engine-owned wrappers for object arguments.
#include <mutex>

#include "Browser.h"

namespace lvb {

namespace {
// CallEvent loads this pointer once into a local, so its null test and the call use the same
// object even if SetEventObject replaces the pointer in between.
std::atomic<lvb_events*> g_events{nullptr};
// Recursive because a handler may call back into the bridge on the same thread: elibCloseBrowser
// called inside an event fires the close event, and a plain mutex would deadlock there.
std::recursive_mutex g_eventLock;
}  // namespace

void SetEventObject(lvb_events* events) { g_events = events; }

// Slots count from 1, so slot 1 is operations[0]. Without an event object, a table, a valid slot
// or an entry for it the result is 0, the same as a handler that answers 0.
template <typename... Words>
static intptr_t CallEvent(int slot, Words... words) {
    lvb_events* const events = g_events;
    if (!events || !events->operations || slot < 1 || slot > LVB_EVENT_COUNT) return 0;
    auto operation = reinterpret_cast<intptr_t(__stdcall*)(lvb_events*, Words...)>(
        const_cast<void*>(events->operations[slot - 1]));
    if (!operation) return 0;
    std::lock_guard<std::recursive_mutex> guard(g_eventLock);
    return operation(events, words...);
}

// An engine-owned wrapper for an event argument, alive for the call.
class EventArgument {
public:
    EventArgument(int classNumber, std::shared_ptr<EngineObject> object) {
        wrapper_.type = WrapperTypeOf(classNumber);
        wrapper_.reference = NewReference(std::move(object));
    }
    // The hold ends as soon as the event returns. A caller that wants to keep the object must take
    // its own hold with elibAddRef during the event.
    ~EventArgument() { if (wrapper_.reference) ReleaseReference(wrapper_.reference); }
    lvb_object* get() { return &wrapper_; }

private:
    lvb_object wrapper_{};
};

void FireBrowserEvent(int slot, const std::shared_ptr<Browser>& browser) {
    EventArgument b(LVB_CLASS_BROWSER, browser);
    CallEvent(slot, b.get());
}

void FireFrameEvent(int slot, const std::shared_ptr<Browser>& browser, const std::string& frameId) {
    EventArgument b(LVB_CLASS_BROWSER, browser);
    EventArgument f(LVB_CLASS_FRAME, std::make_shared<FrameHandle>(browser, frameId));
    CallEvent(slot, b.get(), f.get());
}

void FireContextEvent(int slot, const std::shared_ptr<Browser>& browser, const std::string& frameId, int contextId) {
    EventArgument b(LVB_CLASS_BROWSER, browser);
    EventArgument f(LVB_CLASS_FRAME, std::make_shared<FrameHandle>(browser, frameId));
    EventArgument c(LVB_CLASS_SCRIPT_CONTEXT, std::make_shared<ScriptContext>(browser, contextId));
    CallEvent(slot, b.get(), f.get(), c.get());
}

int FirePopupEvent(const std::shared_ptr<Browser>& browser, const std::string& ansiUrl) {
    EventArgument b(LVB_CLASS_BROWSER, browser);
    EventArgument f(LVB_CLASS_FRAME, std::make_shared<FrameHandle>(browser, browser->MainFrameId()));
    return static_cast<int>(CallEvent(LVB_EVENT_NEW_WINDOW, b.get(), f.get(), ansiUrl.c_str(), "", LVB_DISPOSITION_NEW_FOREGROUND_TAB, 1));
}

// With no handler this gives 0, which elibCloseBrowser takes as consent to close.
int FireCloseEvent(const std::shared_ptr<Browser>& browser) {
    EventArgument b(LVB_CLASS_BROWSER, browser);
    return static_cast<int>(CallEvent(LVB_EVENT_CLOSE, b.get()));
}

void FireCommandLineEvent(const std::shared_ptr<CommandLine>& commandLine) {
    EventArgument cmd(LVB_CLASS_COMMAND_LINE, commandLine);
    CallEvent(LVB_EVENT_COMMAND_LINE, cmd.get());
}

void ReportRuntimeReady() { CallEvent(LVB_EVENT_RUNTIME_READY); }

}  // namespace lvb
