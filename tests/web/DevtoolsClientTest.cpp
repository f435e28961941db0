// The DevTools client against a transport the test speaks for the browser: replies,
// events, replies the strict parser refuses, and closing while calls wait.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "Devtools.h"

namespace {

using namespace lvb;

// Messages the "browser" sends wait in a queue; what the client sends is kept.
class ScriptedTransport : public Transport {
public:
    // Accepts each message and wakes a test waiting in Sent().
    bool Send(const std::string& message) override {
        std::lock_guard<std::mutex> guard(lock_);
        sent_.push_back(message);
        changed_.notify_all();
        return true;
    }
    // Blocks without a time limit. Wake() wins over queued messages, while a close by the browser
    // lets the queue drain first: with two messages waiting, two calls succeed and the third
    // returns false.
    bool Receive(std::string& message) override {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return woken_ || closed_ || !incoming_.empty(); });
        if (woken_ || incoming_.empty()) return false;
        message = std::move(incoming_.front());
        incoming_.pop_front();
        return true;
    }
    void Wake() override {
        std::lock_guard<std::mutex> guard(lock_);
        woken_ = true;
        changed_.notify_all();
    }
    HANDLE ExitEvent() const override { return nullptr; }

    void Push(std::string message) {
        std::lock_guard<std::mutex> guard(lock_);
        incoming_.push_back(std::move(message));
        changed_.notify_all();
    }
    void CloseFromBrowser() {
        std::lock_guard<std::mutex> guard(lock_);
        closed_ = true;
        changed_.notify_all();
    }
    // Waits for the n-th message the client sent (from 0).
    Json Sent(size_t n) {
        std::unique_lock<std::mutex> guard(lock_);
        // Gives up after five seconds and returns a null Json, so a message that never comes fails
        // the test's expectations instead of hanging its thread.
        changed_.wait_for(guard, std::chrono::seconds(5), [&] { return sent_.size() > n; });
        return sent_.size() > n ? ParseJson(sent_[n]) : Json();
    }

private:
    // Guards the fields below. Both directions share one condition variable, so changes use
    // notify_all: a single wake-up could go to a waiter whose condition is still false.
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> incoming_;
    std::vector<std::string> sent_;
    bool woken_ = false, closed_ = false;
};

// A DevtoolsClient with its scripted transport and the events it reported. The client owns the
// transport; the raw pointer is for the test's use and ends with the client. The lock and the list
// are declared before the client, so they are destroyed after it and its callback can't outlive
// them.
struct Client {
    ScriptedTransport* transport = new ScriptedTransport;
    std::mutex eventLock;
    std::vector<std::string> events;
    DevtoolsClient client{std::unique_ptr<Transport>(transport), [this](const std::string& method, const Json&,
                                                                           const std::string& session) {
                              std::lock_guard<std::mutex> guard(eventLock);
                              events.push_back(method + "@" + session);
                          }};
};

TEST(DevtoolsClient, CallsGetTheirResultsAndEventsArrive) {
    Client c;
    // Call blocks until its reply arrives, so the browser's side needs a thread of its own.
    std::thread browser([&] {
        Json call = c.transport->Sent(0);
        EXPECT_EQ(TextOf(At(call, {"method"})), "Target.createTarget");
        EXPECT_EQ(TextOf(At(call, {"params", "url"})), "about:blank");
        EXPECT_EQ(TextOf(At(call, {"sessionId"})), "S1");
        // The event is queued ahead of the reply, so it has been taken from the transport by the
        // time Call returns and can be counted straight after.
        c.transport->Push(R"({"method":"Page.loadEventFired","params":{},"sessionId":"S1"})");
        c.transport->Push(R"({"id":)" + std::to_string(IntegerOf(At(call, {"id"}))) +
                          R"(,"result":{"targetId":"T\u00e9"}})");
    });
    bool ok = false;
    Json result = c.client.Call("Target.createTarget", {{"url", "about:blank"}}, "S1", 5000, &ok);
    browser.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(TextOf(At(result, {"targetId"})), "T\xc3\xa9");
    std::lock_guard<std::mutex> guard(c.eventLock);
    ASSERT_EQ(c.events.size(), 1u);
    EXPECT_EQ(c.events[0], "Page.loadEventFired@S1");
}

// The four replies break JSON in different ways: a malformed number, a raw control character
// inside a string, half of a surrogate pair, and a text that stops in the middle. Each id is still
// readable near the front.
TEST(DevtoolsClient, ARefusedReplyEndsItsCallAtOnce) {
    // What a lax parser took and a strict one refuses; each must fail its own call now,
    // not after the call's time limit.
    // Each answers the call that was sent (ids count from 1).
    const char* broken[] = {
        R"({"id":1,"result":{"value":1-2e+}})",
        "{\"id\":2,\"result\":{\"value\":\"a\x01z\"}}",
        R"({"id":3,"result":{"value":"\ud800"}})",
        R"({"id":4,"result":{"value":)",
    };
    Client c;
    std::thread browser([&] {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(IntegerOf(At(c.transport->Sent(i), {"id"})), i + 1);
            c.transport->Push(broken[i]);
        }
    });
    for (int i = 0; i < 4; ++i) {
        auto start = std::chrono::steady_clock::now();
        // Starts as true, so the false expected below must have been written by Call.
        bool ok = true;
        Json result = c.client.Call("Runtime.evaluate", Json::object(), "", 8000, &ok);
        EXPECT_FALSE(ok) << broken[i];
        EXPECT_TRUE(result.is_null()) << broken[i];
        // Half the call's limit of 8 seconds: a call that merely timed out would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << broken[i];
    }
    browser.join();
    EXPECT_TRUE(c.client.Connected()) << "a refused message does not end the connection";
}

TEST(DevtoolsClient, ClosingEndsWaitingCallsAndTheReader) {
    // Many rounds vary the timing between the threads. In even rounds the client closes on a live
    // transport, in odd ones the transport has already ended.
    for (int round = 0; round < 50; ++round) {
        Client c;
        std::thread caller([&] {
            bool ok = true;
            c.client.Call("Browser.getVersion", Json::object(), "", 30000, &ok);
            EXPECT_FALSE(ok);
        });
        // Waits until the request has gone out, so Close() meets a call that is really waiting.
        c.transport->Sent(0);
        if (round % 2) c.transport->CloseFromBrowser();  // the browser went first
        c.client.Close();
        caller.join();
        EXPECT_FALSE(c.client.Connected());
        // A zero timeout only looks: the reader must have ended by the time Close() returns.
        EXPECT_EQ(WaitForSingleObject(c.client.ReaderEnded(), 0), WAIT_OBJECT_0);
        bool ok = true;
        c.client.Call("Browser.getVersion", Json::object(), "", 30000, &ok);
        EXPECT_FALSE(ok) << "a closed client answers at once";
    }
}

}  // namespace
