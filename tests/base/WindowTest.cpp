// A window object owns the window it made: when the object goes first, its window goes
// with it, and no message of the window reaches the object after it is gone.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "TestSupport.h"
#include "base/Window.h"

namespace {

// Counts the messages that reach each object; a message after the object is gone would
// land on a dead object: the count lives outside it.
struct Seen {
    int messages = 0;
    int destroyMessages = 0;
};

class OwnedWindow : public lv::WindowBase<OwnedWindow> {
public:
    explicit OwnedWindow(Seen& seen, HWND parent = nullptr) : seen_(seen) {
        lv::RegisterWindowClassOnce("Lumivane.WindowTest", StaticProcedure, 0);
        CreateWindowExA(0, "Lumivane.WindowTest", "owned", parent ? WS_CHILD : WS_POPUP, 0, 0, 40, 40, parent,
                        nullptr, lv::ThisModule(), this);
    }
    ~OwnedWindow() { alive_ = false; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        EXPECT_TRUE(alive_) << "message " << message << " reached an object being destroyed";
        ++seen_.messages;
        if (message == WM_DESTROY) ++seen_.destroyMessages;
        return DefaultProcedure(message, wParam, lParam);
    }

private:
    Seen& seen_;
    bool alive_ = true;
};

TEST(WindowOwnership, TheObjectTakesItsWindowAlongAndHearsNothingOnTheWay) {
    Seen seen;
    auto object = std::make_unique<OwnedWindow>(seen);
    HWND window = object->hwnd();
    ASSERT_TRUE(IsWindow(window));
    // A child of its own goes with it too.
    Seen childSeen;
    OwnedWindow child(childSeen, window);
    ASSERT_TRUE(IsWindow(child.hwnd()));
    HWND childWindow = child.hwnd();

    const int before = seen.messages;
    object.reset();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(childWindow));
    EXPECT_EQ(seen.messages, before) << "the parent's object heard its window go after it was gone";
    // The child's object outlived its window: it heard it go, and holds no handle now.
    EXPECT_EQ(childSeen.destroyMessages, 1);
    EXPECT_EQ(child.hwnd(), nullptr);
}

TEST(WindowOwnership, AWindowThatWentFirstLeavesTheObjectNothingToDestroy) {
    Seen seen;
    OwnedWindow object(seen);
    HWND window = object.hwnd();
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(seen.destroyMessages, 1);
    EXPECT_EQ(object.hwnd(), nullptr);
}

// A window of another thread cannot be destroyed from here; the object still lets go of
// it, so the window's messages no longer reach the object once it is gone.
TEST(WindowOwnership, AnObjectGoneOnAnotherThreadLeavesItsWindowReachingNothing) {
    Seen seen;
    auto object = std::make_unique<OwnedWindow>(seen);
    HWND window = object->hwnd();
    std::thread([&] { object.reset(); }).join();
    ASSERT_TRUE(IsWindow(window)) << "another thread destroyed this thread's window";
    const int before = seen.messages;
    SendMessageA(window, WM_USER, 0, 0);
    EXPECT_EQ(seen.messages, before);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(seen.messages, before);
}

}  // namespace
