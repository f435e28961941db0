/*
 * Offer() passes requests to the threads through one deque under lock_, and Work() takes them from
 * the front. Of two requests both offered first, the newer is answered first. Stop() sets its flag
 * under that lock, so no thread about to wait misses it.
 */
#include "RequestPool.h"

#include "base/Log.h"

namespace lvb {

RequestPool::RequestPool(int threads, size_t maxQueued, Answerer answer)
    : answer_(std::move(answer)), maxQueued_(maxQueued) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

RequestPool::~RequestPool() { Stop(); }

bool RequestPool::Offer(PausedRequest request, bool first) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_ || queue_.size() >= maxQueued_) return false;
        if (first) queue_.push_front(std::move(request));
        else queue_.push_back(std::move(request));
    }
    arrived_.notify_one();
    return true;
}

void RequestPool::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        queue_.clear();
    }
    arrived_.notify_all();
    // The join waits for an answer already being given, so Stop() must not be called from a pool
    // thread.
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
}

void RequestPool::Work() {
    for (;;) {
        PausedRequest request;
        {
            std::unique_lock<std::mutex> guard(lock_);
            arrived_.wait(guard, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            answer_(request);
        }
        LV_CATCH_LOG()
    }
}

}  // namespace lvb
