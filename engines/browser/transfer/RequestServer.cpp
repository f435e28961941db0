#include "RequestServer.h"

#include "base/Log.h"
#include "base/Text.h"

namespace lvb {

namespace {
// Threads that answer a browser's intercepted requests, each holding at most one body
// (kMaxBodyBytes) at a time, and how many requests may wait for them.
constexpr int kRequestThreads = 2;
constexpr size_t kMaxWaitingRequests = 256;
// Longer addresses on the virtual origin are not looked at.
constexpr size_t kMaxRequestUrlBytes = 16 * 1024;
}  // namespace

RequestServer::RequestServer(Page page)
    : page_(std::move(page)),
      pool_(std::make_unique<RequestPool>(kRequestThreads, kMaxWaitingRequests,
                                          [this](const PausedRequest& request) { ServeQueued(request); })) {}

RequestServer::~RequestServer() { Stop(); }

void RequestServer::Stop() { pool_->Stop(); }

void RequestServer::SetSite(Site site) {
    std::lock_guard<std::mutex> guard(siteLock_);
    site_ = std::move(site);
}

Site RequestServer::site() const {
    std::lock_guard<std::mutex> guard(siteLock_);
    return site_;
}

void RequestServer::NewPage() {
    ++pageNumber_;
    reportedLeaving_ = reportedOutside_ = false;
}

// On the reader thread: queued for the server's own threads, or answered at once when
// it cannot be. A request is stamped with the page that asked for it as it arrives.
void RequestServer::OnRequestPaused(const Json& params) {
    const std::string requestId = TextOf(At(params, {"requestId"}));
    const Json& address = At(params, {"request", "url"});
    const std::string& url = address.is_string() ? address.get_ref<const std::string&>() : std::string();
    if (url.size() > kMaxRequestUrlBytes) return Answer(requestId, NotFound(), pageNumber_);
    if (!IsOnSite(site(), url)) return Refuse(params);
    // A new document of the main frame replaces the one on show: whatever that one asked
    // for is of no use any more, and the new page goes first.
    const bool newDocument =
        TextOf(At(params, {"resourceType"})) == "Document" && TextOf(At(params, {"frameId"})) == page_.mainFrameId();
    if (newDocument) ++pageNumber_;
    PausedRequest request;
    request.requestId = requestId;
    request.url = url;
    request.range = RangeHeader(At(params, {"request", "headers"}));
    request.page = pageNumber_;
    const uint64_t page = request.page;
    if (!pool_->Offer(std::move(request), newDocument)) Answer(requestId, Unavailable(), page);
}

// A page reaches its own folder and nothing else: no local service, no other machine,
// no other wallpaper. A navigation of the whole page is cancelled rather than failed, so
// no error page replaces the wallpaper.
void RequestServer::Refuse(const Json& params) {
    const std::string url = TextOf(At(params, {"request", "url"})).substr(0, 200);
    const bool leaving =
        TextOf(At(params, {"resourceType"})) == "Document" && TextOf(At(params, {"frameId"})) == page_.mainFrameId();
    std::atomic<bool>& reported = leaving ? reportedLeaving_ : reportedOutside_;
    if (!reported.exchange(true)) {
        if (leaving)
            LV_LOG_WARN("a wallpaper page tried to leave its own origin for %s; it stays", lv::Utf8ToSystem(url).c_str());
        else
            LV_LOG_WARN("a wallpaper page asked for %s outside its own origin; refused", lv::Utf8ToSystem(url).c_str());
    }
    page_.send("Fetch.failRequest", {{"requestId", TextOf(At(params, {"requestId"}))},
                                     {"errorReason", leaving ? "Aborted" : "BlockedByClient"}});
}

void RequestServer::Drop(const std::string& requestId) {
    page_.send("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Aborted"}});
}

// Each step that takes time (waiting for the whole-file turn, reading a piece) is
// followed by a look at whether the page that asked is still there.
void RequestServer::Answer(const std::string& requestId, lvb::Answer answer, uint64_t page) {
    if (PageGone(page)) return Drop(requestId);
    if (!answer.file) return page_.send("Fetch.fulfillRequest", FulfilParams(requestId, std::move(answer)));
    // A whole file is read as it is written into its message, one such file at a time.
    std::lock_guard<std::mutex> guard(wholeFileLock_);
    Json params = FulfilParams(requestId, lvb::Answer{answer.status, answer.headers, {}, {}, 0});
    params.erase("body");
    const bool sent = !PageGone(page) && page_.sendWithBody(params, [&](std::string& text) {
        return ReadBodyAsBase64(answer, text, [&] { return !PageGone(page); });
    });
    if (!sent) Drop(requestId);
}

void RequestServer::ServeQueued(const PausedRequest& request) {
    if (PageGone(request.page)) return Drop(request.requestId);
    lvb::Answer answer;
    try {
        answer = Serve(site(), request.url, request.range);
    } catch (...) {
        // Out of memory, most likely: the page is told to come again.
        LV_LOG_CAUGHT();
        answer = Unavailable();
    }
    Answer(request.requestId, std::move(answer), request.page);
}

}  // namespace lvb
