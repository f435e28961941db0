#pragma once
// A DevTools protocol client over a message transport (messages are JSON texts, each
// ended by a NUL byte on the wire). One reader thread receives; anyone may send.
#include <windows.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Json.h"

namespace lvb {

class Transport {
public:
    virtual ~Transport() = default;
    virtual bool Send(const std::string& message) = 0;
    // Blocks until a whole message arrives; false when the browser has gone.
    virtual bool Receive(std::string& message) = 0;
};

// The two named pipe ends Chromium reads (commands) and writes (events).
class HandleTransport : public Transport {
public:
    HandleTransport(HANDLE commands, HANDLE events) : commands_(commands), events_(events) {}
    ~HandleTransport() override;
    bool Send(const std::string& message) override;
    bool Receive(std::string& message) override;

private:
    HANDLE commands_;
    HANDLE events_;
    std::mutex sendLock_;
    std::string pending_;
};

struct LaunchOptions {
    std::wstring userDataFolder;  // Windows path; a fresh folder under it is used
    int width = 1280;
    int height = 720;
    std::string extraSwitches;    // already quoted for a shell, each starting with a space
};

// Starts the browser and returns the transport to it, or null.
std::unique_ptr<Transport> LaunchBrowser(const LaunchOptions& options);

class DevtoolsClient {
public:
    using EventHandler = std::function<void(const std::string& method, const Json& params,
                                            const std::string& sessionId)>;
    using ReplyHandler = std::function<void(const Json& result, bool ok)>;

    DevtoolsClient(std::unique_ptr<Transport> transport, EventHandler onEvent);
    ~DevtoolsClient();

    // Fire and forget, or with a handler called on the reader thread.
    void Send(const std::string& method, Json params = Json::object(), const std::string& sessionId = "",
              ReplyHandler onReply = nullptr);
    // Waits for the result; refuses (null, false) on the reader thread or on timeout.
    Json Call(const std::string& method, Json params = Json::object(), const std::string& sessionId = "",
              DWORD timeoutMs = 10000, bool* ok = nullptr);

    bool OnReaderThread() const { return GetCurrentThreadId() == readerThreadId_; }
    bool Connected() const { return connected_; }

private:
    void ReadLoop();
    void Dispatch(const std::string& message);
    void FailReply(int id);

    std::unique_ptr<Transport> transport_;
    EventHandler onEvent_;
    std::mutex lock_;
    int nextId_ = 1;
    std::map<int, ReplyHandler> replies_;
    std::thread reader_;
    DWORD readerThreadId_ = 0;
    volatile bool connected_ = true;
};

}  // namespace lvb
