#pragma once
// Answers one browser's intercepted requests (Fetch.requestPaused) from the wallpaper
// folder its page is served from (FileServer), on a few threads of its own. A request
// for another origin is failed before it leaves; one of a document that is gone is
// dropped, never answered, so that the page after it never waits behind it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "FileServer.h"
#include "Json.h"
#include "RequestPool.h"

namespace lvb {

class RequestServer {
public:
    // What the server needs of its page.
    struct Page {
        // Sends a command to the page's session; dropped while it has none.
        std::function<void(const std::string& method, Json params)> send;
        // Sends Fetch.fulfillRequest with params and a "body" member that appendBody writes
        // straight into the message; false when nothing was sent.
        std::function<bool(const Json& params, const std::function<bool(std::string& text)>& appendBody)> sendWithBody;
        // The main frame's id: its documents are the page.
        std::function<std::string()> mainFrameId;
    };

    explicit RequestServer(Page page);
    ~RequestServer();  // Stop()
    RequestServer(const RequestServer&) = delete;
    RequestServer& operator=(const RequestServer&) = delete;

    // The folder and origin requests are answered from from now on.
    void SetSite(Site site);
    Site site() const;
    // The main frame is about to show another page, or has a new document: what the
    // documents before asked for and was not answered yet is dropped, also a whole file
    // being read, and the new page's refusals are logged again.
    void NewPage();
    // Fetch.requestPaused, on the reader thread: answered at once or queued.
    void OnRequestPaused(const Json& params);
    // Wakes and joins the threads. Idempotent.
    void Stop();

private:
    void Refuse(const Json& params);
    void Drop(const std::string& requestId);
    void Answer(const std::string& requestId, lvb::Answer answer, uint64_t page);
    void ServeQueued(const PausedRequest& request);
    bool PageGone(uint64_t page) const { return page != pageNumber_; }

    const Page page_;
    mutable std::mutex siteLock_;
    Site site_;
    // Counts the main frame's pages; a request is answered only for the page that asked.
    std::atomic<uint64_t> pageNumber_{0};
    // The page on show has had a refusal logged: a navigation away, or any other request.
    std::atomic<bool> reportedLeaving_{false}, reportedOutside_{false};
    // At most one whole file is read into a message at a time: it is the one large buffer.
    std::mutex wholeFileLock_;
    std::unique_ptr<RequestPool> pool_;  // last: its threads end before the rest goes
};

}  // namespace lvb
