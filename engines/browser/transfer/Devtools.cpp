/*
 * Sends numbered JSON messages over a transport and pairs each reply with the handler stored under
 * its number. A single reader thread takes every incoming message: one with a numeric id goes to
 * its handler, anything else to the event handler. lock_ guards the numbers and the handler table,
 * and handlers run after it is released so that they can send again. When the connection ends, the
 * handlers still waiting are called with a null result and false, so a waiting Call returns early
 * instead of sitting out its timeout.
 */
#include "Devtools.h"

#include "base/Log.h"

namespace lvb {

// The reader starts in the body, once every member it uses has been built. The event is
// manual-reset, so it stays signalled for every waiter, however late.
DevtoolsClient::DevtoolsClient(std::unique_ptr<Transport> transport, EventHandler onEvent)
    : transport_(std::move(transport)),
      onEvent_(std::move(onEvent)),
      readerEnded_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    reader_ = std::thread([this] { ReadLoop(); });
}

DevtoolsClient::~DevtoolsClient() { Close(); }

void DevtoolsClient::Close() {
    // The lock lets Close run twice, as when the destructor follows an explicit call: the second
    // run finds nothing to join. connected_ falls before Wake, so the read loop does not go round
    // again once Receive returns.
    std::lock_guard<std::mutex> guard(closeLock_);
    connected_ = false;
    transport_->Wake();
    if (reader_.joinable()) reader_.join();
    FailAllReplies();
}

void DevtoolsClient::Send(const std::string& method, Json params, const std::string& sessionId, ReplyHandler onReply) {
    int id;
    {
        std::lock_guard<std::mutex> guard(lock_);
        id = nextId_++;
        // Stored before the message goes out, because the reply can reach the reader thread before
        // this function returns.
        if (onReply) replies_[id] = std::move(onReply);
    }
    Json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!sessionId.empty()) message["sessionId"] = sessionId;
    // On this path the handler runs on the sending thread, before Send returns.
    if (!connected_ || !transport_->Send(DumpJson(message))) FailReply(id);
}

bool DevtoolsClient::SendWithTail(const std::string& method, const Json& params, const std::string& tailName,
                                  const std::function<bool(std::string& text)>& appendTail,
                                  const std::string& sessionId) {
    int id;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // No handler is stored under this number, so Dispatch finds no entry for the reply and
        // drops it.
        id = nextId_++;
    }
    Json head = {{"id", id}, {"method", method}};
    if (!sessionId.empty()) head["sessionId"] = sessionId;
    std::string text = DumpJson(head);
    std::string members = DumpJson(params.is_object() ? params : Json::object());
    text.pop_back();  // the closing brace
    members.pop_back();
    // Params {"a":1} leave {"a":1 after the cut, longer than one character, so a comma precedes
    // the tail's name. Empty params leave only { and get no comma.
    text += ",\"params\":" + members + (members.size() > 1 ? "," : "") + DumpJson(tailName) + ":\"";
    // The tail lands inside an open JSON string and is not escaped here, so appendTail must add
    // only characters that may stand there as they are.
    if (!appendTail(text)) return false;
    text += "\"}}";
    return connected_ && transport_->Send(text);
}

// Taking the entry out under the lock means a handler runs once at most, whether the reply, a
// failed send or the end of the connection gets to it first.
void DevtoolsClient::FailReply(int id) {
    ReplyHandler failed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = replies_.find(id);
        if (it == replies_.end()) return;
        failed = std::move(it->second);
        replies_.erase(it);
    }
    failed(Json(), false);
}

Json DevtoolsClient::Call(const std::string& method, Json params, const std::string& sessionId, DWORD timeoutMs,
                          bool* ok) {
    if (ok) *ok = false;
    // Waiting on the reader thread would block the one thread that can deliver the reply.
    if (OnReaderThread() || !connected_) return Json();
    struct Waiter {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        bool ok = false;
        Json result;
    };
    // Shared with the handler, which stays in replies_ after a timeout and may run when this call
    // has long returned.
    auto waiter = std::make_shared<Waiter>();
    Send(method, std::move(params), sessionId, [waiter](const Json& result, bool success) {
        std::lock_guard<std::mutex> guard(waiter->lock);
        waiter->result = result;
        waiter->ok = success;
        waiter->finished = true;
        waiter->done.notify_all();
    });
    // Locked only after Send, since a failed send runs the handler on this very thread and the
    // handler takes the same lock. The predicate covers a reply that is already in.
    std::unique_lock<std::mutex> guard(waiter->lock);
    if (!waiter->done.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return waiter->finished; }))
        return Json();
    if (ok) *ok = waiter->ok;
    return waiter->result;
}

// The number after a leading {"id": of a message the parser refused, or -1.
static int IdOfBrokenReply(const std::string& message) {
    const char prefix[] = "{\"id\":";
    if (message.compare(0, sizeof prefix - 1, prefix) != 0) return -1;
    int id = 0;
    size_t i = sizeof prefix - 1;
    for (; i < message.size() && i < 20 && message[i] >= '0' && message[i] <= '9'; ++i) id = id * 10 + (message[i] - '0');
    // A message starting {"id":42, gives 42; if no digit follows the prefix, i has not moved and
    // the result is -1.
    return i > sizeof prefix - 1 ? id : -1;
}

namespace {

// A screencast frame carries its JPEG as a few hundred kilobytes of base64 in
// params.data: that one string is cut out before parsing and moved in afterwards, so the
// parser reads only the small rest of the message.
Json ParseMessage(std::string& message) {
    static constexpr std::string_view kFrame = "{\"method\":\"Page.screencastFrame\",\"params\":{\"data\":\"";
    if (message.compare(0, kFrame.size(), kFrame) != 0) return ParseJson(message);
    // The first quote ends the data, unless a backslash comes earlier or neither is found; then
    // the whole message takes the ordinary way.
    const size_t end = message.find_first_of("\"\\", kFrame.size());
    if (end == std::string::npos || message[end] != '"') return ParseJson(message);  // escapes: no base64
    std::string data(message, kFrame.size(), end - kFrame.size());
    // What remains holds "data":"", which still parses as valid JSON.
    message.erase(kFrame.size(), end - kFrame.size());
    Json json = ParseJson(message);
    if (Json* params = json.is_object() ? &json["params"] : nullptr; params && params->is_object())
        (*params)["data"] = std::move(data);
    return json;
}

}  // namespace

void DevtoolsClient::Dispatch(std::string& message) {
    Json json = ParseMessage(message);
    if (json.is_discarded() || !json.is_object()) {
        // A reply we cannot read still ends its wait.
        LV_LOG_WARN("DevTools: unreadable message of %u bytes", static_cast<unsigned>(message.size()));
        if (int id = IdOfBrokenReply(message); id >= 0) FailReply(id);
        return;
    }
    const Json& id = At(json, {"id"});
    if (id.is_number()) {
        ReplyHandler handler;
        {
            std::lock_guard<std::mutex> guard(lock_);
            auto it = replies_.find(IntegerOf(id));
            if (it != replies_.end()) {
                handler = std::move(it->second);
                replies_.erase(it);
            }
        }
        // Called without the lock. A reply whose entry is gone has no handler and is ignored.
        if (handler) handler(At(json, {"result"}), At(json, {"error"}).is_null());
    } else if (onEvent_) {
        onEvent_(TextOf(At(json, {"method"})), At(json, {"params"}), TextOf(At(json, {"sessionId"})));
    }
}

void DevtoolsClient::FailAllReplies() {
    std::map<int, ReplyHandler> orphans;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Swapped out whole, so the handlers run unlocked and one that sends again does not alter
        // the map being walked.
        orphans.swap(replies_);
    }
    for (auto& [unused, handler] : orphans) handler(Json(), false);
}

void DevtoolsClient::ReadLoop() {
    // Set before the first message is handled, so that Call recognises this thread from inside
    // handlers and events.
    readerThreadId_ = GetCurrentThreadId();
    std::string message;
    while (connected_ && transport_->Receive(message)) {
        // An exception leaving a thread's function would end the process; here it costs one
        // message.
        try {
            Dispatch(message);
        } catch (...) {
            LV_LOG_WARN("DevTools: a message of %u bytes could not be handled", static_cast<unsigned>(message.size()));
            LV_LOG_CAUGHT();
        }
    }
    // Cleared before the sweep: Send stores its handler first and reads connected_ afterwards, so
    // a handler is either found by the sweep or failed by Send itself. The event comes last, when
    // the waiting handlers have been called.
    connected_ = false;
    FailAllReplies();
    SetEvent(readerEnded_.get());
}

}  // namespace lvb
