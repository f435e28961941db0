// The bridge's request server on real files, with the page's side of the protocol
// played by the test: what a page that is gone asked for is dropped, never answered,
// so the next page does not wait behind it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "RequestServer.h"
#include "TestSupport.h"

namespace {

using namespace lvb;

constexpr char kMainFrame[] = "MAIN";

// Records what the server sends; a whole file's message can be held back before its
// body is read, as a pipe the browser is slow to read would hold it.
class RecordingPage {
public:
    RequestServer::Page Callbacks() {
        return RequestServer::Page{
            [this](const std::string& method, Json params) {
                Record(method + " " + TextOf(At(params, {"requestId"})) + " " +
                       (method == "Fetch.failRequest" ? TextOf(At(params, {"errorReason"}))
                                                      : std::to_string(IntegerOf(At(params, {"responseCode"})))));
            },
            [this](const Json& params, const std::function<bool(std::string&)>& appendBody) {
                {
                    std::unique_lock<std::mutex> guard(lock_);
                    ++bodiesWaiting_;
                    changed_.notify_all();
                    changed_.wait(guard, [&] { return bodiesReleased_; });
                }
                std::string text;
                if (!appendBody(text)) return false;
                Record("body " + TextOf(At(params, {"requestId"})) + " " + std::to_string(text.size()));
                return true;
            },
            [] { return std::string(kMainFrame); }};
    }
    void HoldBodies() {
        std::lock_guard<std::mutex> guard(lock_);
        bodiesReleased_ = false;
    }
    void ReleaseBodies() {
        std::lock_guard<std::mutex> guard(lock_);
        bodiesReleased_ = true;
        changed_.notify_all();
    }
    bool WaitForBodiesWaiting(int count) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(30), [&] { return bodiesWaiting_ >= count; });
    }
    bool WaitForEntries(size_t count) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(30), [&] { return log_.size() >= count; });
    }
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> guard(lock_);
        return log_;
    }
    std::string Entry(const std::string& requestId) {
        for (const std::string& entry : Log())
            if (entry.find(" " + requestId + " ") != std::string::npos) return entry;
        return "";
    }

private:
    void Record(const std::string& entry) {
        std::lock_guard<std::mutex> guard(lock_);
        log_.push_back(entry);
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> log_;
    int bodiesWaiting_ = 0;
    bool bodiesReleased_ = true;
};

class RequestServing : public ::testing::Test {
protected:
    void SetUp() override {
        lvtest::MakeDirectories(temp_ / "site");
        ASSERT_TRUE(lvtest::WriteFileBytes(temp_ / "site\\index.html", "<p>next</p>"));
        ASSERT_TRUE(lvtest::WriteFileBytes(temp_ / "site\\small.txt", "small"));
        // Over one piece: answered whole, read as it is sent.
        ASSERT_TRUE(lvtest::WriteFileBytes(temp_ / "site\\whole.bin", std::string(5u << 20, 'w')));
        std::string path = temp_ / "site";
        for (char& c : path)
            if (c == '\\') c = '/';
        std::string url;
        site_ = SiteForFileUrl("file:///" + path + "/index.html", url);
    }
    Json Paused(const std::string& id, const std::string& file, const char* type = "Fetch",
                const char* frame = "SUB") const {
        return Json{{"requestId", id},
                    {"request", {{"url", "https://" + site_.host + "/" + file}, {"headers", Json::object()}}},
                    {"resourceType", type},
                    {"frameId", frame}};
    }

    // A server of the folder whose page on show has a whole file stuck in a slow pipe
    // (requestId), so that what it asks for next waits.
    void StartWithAStuckWholeFile(RequestServer& server, RecordingPage& page, const std::string& requestId) {
        server.SetSite(site_);
        server.NewPage();
        page.HoldBodies();
        server.OnRequestPaused(Paused(requestId, "whole.bin"));
        ASSERT_TRUE(page.WaitForBodiesWaiting(1));
    }

    lvtest::TempDirectory temp_;
    Site site_;
};

TEST_F(RequestServing, APageThatIsGoneGetsNothingAndTheNextPageGoesFirst) {
    RecordingPage page;
    RequestServer server(page.Callbacks());
    // The page on show asks for two whole files and some small ones; the first whole file
    // is stuck in a slow pipe, so the other requests wait.
    StartWithAStuckWholeFile(server, page, "old-whole-1");
    server.OnRequestPaused(Paused("old-whole-2", "whole.bin"));
    for (int i = 0; i < 5; ++i) server.OnRequestPaused(Paused("old-small-" + std::to_string(i), "small.txt"));

    // Another page is chosen and its document asked for; the pipe frees.
    server.NewPage();
    server.OnRequestPaused(Paused("new-document", "index.html", "Document", kMainFrame));
    server.OnRequestPaused(Paused("new-small", "small.txt"));
    page.ReleaseBodies();
    ASSERT_TRUE(page.WaitForEntries(9)) << ::testing::PrintToString(page.Log());

    EXPECT_EQ(page.Entry("new-document"), "Fetch.fulfillRequest new-document 200");
    EXPECT_EQ(page.Entry("new-small"), "Fetch.fulfillRequest new-small 200");
    // Nothing of the old page goes out: the whole file about to be read is given up too.
    EXPECT_EQ(page.Entry("old-whole-1"), "Fetch.failRequest old-whole-1 Aborted");
    EXPECT_EQ(page.Entry("old-whole-2"), "Fetch.failRequest old-whole-2 Aborted");
    for (int i = 0; i < 5; ++i) {
        const std::string id = "old-small-" + std::to_string(i);
        EXPECT_EQ(page.Entry(id), "Fetch.failRequest " + id + " Aborted");
    }
    server.Stop();
}

// A document of the main frame that the page itself loads (a reload, a link inside its
// folder) ends what the document before asked for, with no choice in between.
TEST_F(RequestServing, ANewDocumentOfTheMainFrameEndsTheOldDocumentsRequests) {
    RecordingPage page;
    RequestServer server(page.Callbacks());
    StartWithAStuckWholeFile(server, page, "busy");
    // The other thread waits for the whole-file turn: the next requests wait in the queue.
    server.OnRequestPaused(Paused("busy-2", "whole.bin"));
    server.OnRequestPaused(Paused("old", "small.txt"));
    server.OnRequestPaused(Paused("frame-document", "index.html", "Document", "SUB"));
    server.OnRequestPaused(Paused("reload", "index.html", "Document", kMainFrame));
    page.ReleaseBodies();
    ASSERT_TRUE(page.WaitForEntries(5)) << ::testing::PrintToString(page.Log());
    EXPECT_EQ(page.Entry("reload"), "Fetch.fulfillRequest reload 200");
    EXPECT_EQ(page.Entry("busy"), "Fetch.failRequest busy Aborted");
    EXPECT_EQ(page.Entry("busy-2"), "Fetch.failRequest busy-2 Aborted");
    EXPECT_EQ(page.Entry("old"), "Fetch.failRequest old Aborted");
    EXPECT_EQ(page.Entry("frame-document"), "Fetch.failRequest frame-document Aborted")
        << "a frame's document is of the page that is going";
    server.Stop();
}

TEST_F(RequestServing, OtherOriginsAreRefusedAndTheQueueIsBounded) {
    RecordingPage page;
    RequestServer server(page.Callbacks());
    server.SetSite(site_);
    server.NewPage();
    Json outside = Paused("outside", "small.txt");
    outside["request"]["url"] = "http://127.0.0.1:8080/small.txt";
    server.OnRequestPaused(outside);
    Json leaving = Paused("leaving", "index.html", "Document", kMainFrame);
    leaving["request"]["url"] = "https://example.invalid/";
    server.OnRequestPaused(leaving);
    ASSERT_TRUE(page.WaitForEntries(2));
    EXPECT_EQ(page.Entry("outside"), "Fetch.failRequest outside BlockedByClient");
    EXPECT_EQ(page.Entry("leaving"), "Fetch.failRequest leaving Aborted");

    // With both threads stuck and 256 waiting, the next request is told to come again.
    page.HoldBodies();
    server.OnRequestPaused(Paused("busy-1", "whole.bin"));
    ASSERT_TRUE(page.WaitForBodiesWaiting(1));
    server.OnRequestPaused(Paused("busy-2", "whole.bin"));
    for (int i = 0; i < 300; ++i) server.OnRequestPaused(Paused("queued-" + std::to_string(i), "small.txt"));
    EXPECT_NE(page.Entry("queued-299"), "") << "the 300th request waited";
    EXPECT_EQ(page.Entry("queued-299"), "Fetch.fulfillRequest queued-299 503");
    page.ReleaseBodies();
    server.Stop();
}

}  // namespace
