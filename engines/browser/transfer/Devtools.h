#pragma once
// A DevTools protocol client over a message transport (messages are JSON texts, each
// ended by a NUL byte on the wire). One reader thread receives; anyone may send.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Json.h"
#include "base/Handles.h"

namespace lvb {

class Transport {
public:
    virtual ~Transport() = default;
    virtual bool Send(const std::string& message) = 0;
    // Blocks until a whole message arrives; false when the browser has gone or Wake
    // was called.
    virtual bool Receive(std::string& message) = 0;
    // Makes a blocked (or the next) Receive return false. Any thread.
    virtual void Wake() = 0;
    // Signalled once the browser process has ended (null when unknown).
    virtual HANDLE ExitEvent() const = 0;
};

// The longest message read whole; a longer one is dropped (a reply among them fails).
constexpr size_t kMaxMessageBytes = 32u << 20;

class DevtoolsClient {
public:
    using EventHandler = std::function<void(const std::string& method, const Json& params,
                                            const std::string& sessionId)>;
    using ReplyHandler = std::function<void(const Json& result, bool ok)>;

    DevtoolsClient(std::unique_ptr<Transport> transport, EventHandler onEvent);
    ~DevtoolsClient();  // Close()
    DevtoolsClient(const DevtoolsClient&) = delete;
    DevtoolsClient& operator=(const DevtoolsClient&) = delete;

    // Fire and forget, or with a handler called on the reader thread.
    void Send(const std::string& method, Json params = Json::object(), const std::string& sessionId = "",
              ReplyHandler onReply = nullptr);
    // As Send, for a body too large to copy: the params are written out as text and the
    // value of their last member, a string named tailName, is appended by appendTail
    // straight into the message. Nothing is sent when appendTail returns false.
    bool SendWithTail(const std::string& method, const Json& params, const std::string& tailName,
                      const std::function<bool(std::string& text)>& appendTail, const std::string& sessionId);
    // Waits for the result; refuses (null, false) on the reader thread, on timeout and
    // once the client is closed.
    Json Call(const std::string& method, Json params = Json::object(), const std::string& sessionId = "",
              DWORD timeoutMs = 10000, bool* ok = nullptr);
    // Stops the reader and joins it; every waiting Call returns. Not on the reader thread.
    void Close();

    bool OnReaderThread() const { return GetCurrentThreadId() == readerThreadId_; }
    bool Connected() const { return connected_; }
    // Signalled when the reader has stopped (the browser closed its end, or Close).
    HANDLE ReaderEnded() const { return readerEnded_.get(); }
    HANDLE BrowserExited() const { return transport_->ExitEvent(); }

private:
    void ReadLoop();
    void Dispatch(std::string& message);
    void FailReply(int id);
    void FailAllReplies();

    std::unique_ptr<Transport> transport_;
    EventHandler onEvent_;
    std::mutex lock_;
    int nextId_ = 1;
    std::map<int, ReplyHandler> replies_;
    lv::UniqueHandle readerEnded_;
    std::atomic<DWORD> readerThreadId_{0};
    std::atomic<bool> connected_{true};
    std::mutex closeLock_;
    std::thread reader_;
};

}  // namespace lvb
