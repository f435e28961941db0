#pragma once
// A browser's intercepted requests, answered by a few threads of its own. The queue is
// bounded; what does not fit is refused at once, so a page cannot grow it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lvb {

struct PausedRequest {
    std::string requestId;
    std::string url;
    std::string range;  // the Range header, or ""
    uint64_t page = 0;  // the page that asked for it (RequestServer counts them)
};

class RequestPool {
public:
    using Answerer = std::function<void(const PausedRequest&)>;
    RequestPool(int threads, size_t maxQueued, Answerer answer);
    ~RequestPool();  // Stop()
    RequestPool(const RequestPool&) = delete;
    RequestPool& operator=(const RequestPool&) = delete;

    // False when the queue is full or the pool has stopped. A request offered first is
    // answered before every request waiting.
    bool Offer(PausedRequest request, bool first = false);
    // Wakes and joins the threads; requests still queued are dropped. Idempotent.
    void Stop();

private:
    void Work();

    Answerer answer_;
    const size_t maxQueued_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<PausedRequest> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace lvb
