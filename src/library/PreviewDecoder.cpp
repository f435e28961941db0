/*
 * Runs a job queue between the owning thread and a pool of workers. Add and PutFirst fill the
 * queue under the mutex, workers take jobs and decode them unlocked, and finished results gather
 * in done_ until a posted message makes the owning thread hand them to onDecoded. Stop is final:
 * afterwards Add and Start do nothing.
 */
#include "library/PreviewDecoder.h"

#include <algorithm>

#include "base/GdiPlus.h"
#include "base/Handles.h"
#include "base/Log.h"
#include "library/WebCatalog.h"
#include "picture/Decode.h"

namespace lv {
namespace {
constexpr UINT kDecodedMessage = WM_APP + 1;
// Wine commits a thread's whole stack; decoding needs far less than the default 2 MB.
constexpr SIZE_T kWorkerStack = 512 << 10;

// One worker per processor this process may run on, at most four: the picture in view
// is wanted now, but the panel's thread must keep a processor too when there are few.
int DefaultThreadCount() {
    DWORD_PTR process = 0, system = 0;
    int processors = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        // Each step clears the lowest set bit: mask 1011 goes to 1010, 1000, 0 and counts 3. A
        // failed query leaves 0, which the clamp raises to 1.
        for (; process; process &= process - 1) ++processors;
    }
    return std::clamp(processors, 1, 4);
}

}  // namespace

PreviewDecoder::PreviewDecoder(int threadCount)
    : wantedThreads_(threadCount > 0 ? threadCount : DefaultThreadCount()) {
    StartGdiPlus();  // once, here: starting it is not safe from two threads
    RegisterWindowClassOnce(kClassName, StaticProcedure, 0);
    if (!CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), this)) {
        LV_LOG_LAST_ERROR("CreateWindowEx %s", kClassName);
    }
}

PreviewDecoder::~PreviewDecoder() {
    // The workers post to the window, so they must have ended before it is destroyed.
    Stop();
    if (hwnd_) DestroyWindow(hwnd_);
}

// Workers read both values without the lock, so set them before Start.
void PreviewDecoder::SetPictureBox(SIZE limit, bool crop) {
    limit_ = limit;
    crop_ = crop;
}

void PreviewDecoder::Add(int item, int pictureIndex, std::string folder, std::string previewPath) {
    if (stopping_) return;
    ++outstanding_;
    {
        std::lock_guard lock(mutex_);
        // Jobs are never removed from jobs_, only marked taken, so the indexes kept here and in
        // first_ stay valid as it grows. An item added twice maps to its later job; the earlier
        // one is still decoded in its turn.
        jobOfItem_[item] = jobs_.size();
        jobs_.push_back(Job{item, pictureIndex, std::move(folder), std::move(previewPath)});
    }
    wake_.notify_one();
}

void PreviewDecoder::PutFirst(int firstItem, int lastItem) {
    {
        std::lock_guard lock(mutex_);
        // Each call replaces the previous view, so items scrolled past fall back to their normal
        // turn.
        first_.clear();
        for (int item = firstItem; item >= 1 && item <= lastItem; ++item) {
            auto found = jobOfItem_.find(item);
            if (found != jobOfItem_.end() && !jobs_[found->second].taken) first_.push_back(found->second);
        }
    }
    wake_.notify_all();
}

void PreviewDecoder::Stop() {
    stopping_ = true;
    wake_.notify_all();
    // A worker in the middle of a picture finishes it first, so this can wait for as long as one
    // decode.
    for (UniqueHandle& worker : workers_) WaitForSingleObject(worker.get(), INFINITE);
    workers_.clear();
}

void PreviewDecoder::Start() {
    if (!workers_.empty() || stopping_) return;
    for (int i = 0; i < wantedThreads_; ++i) {
        UniqueHandle worker(CreateThread(nullptr, kWorkerStack, WorkerEntry, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
        if (!worker) {
            LV_LOG_LAST_ERROR("CreateThread for preview decoding");
            // The pool makes do with fewer threads; if none could be made, a later Start tries
            // again.
            continue;
        }
        workers_.push_back(std::move(worker));
    }
}

DWORD WINAPI PreviewDecoder::WorkerEntry(void* self) {
    try {
        static_cast<PreviewDecoder*>(self)->RunWorker();
    } catch (...) {
        LV_LOG_ERROR("preview decoding thread ended by an exception");
    }
    return 0;
}

// With jobs 0 to 5 queued and 3 and 4 in view, the order is 3, 4, 0, 1, 2, 5: next_ passes over
// whatever was already taken through first_.
bool PreviewDecoder::TakeJob(Job& job) {
    auto take = [&](size_t index) {
        Job& queued = jobs_[index];
        if (queued.taken) return false;
        queued.taken = true;
        job = Job{queued.item, queued.pictureIndex, std::move(queued.folder), std::move(queued.path)};
        return true;
    };
    while (!first_.empty()) {
        const size_t index = first_.front();
        first_.pop_front();
        if (take(index)) return true;
    }
    for (; next_ < jobs_.size(); ++next_) {
        if (take(next_)) return true;
    }
    return false;
}

void PreviewDecoder::RunWorker() {
    // GDI+ decodes through COM objects; the UI thread keeps the normal priority.
    ComApartment apartment(COINIT_MULTITHREADED);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // The predicate itself takes the job, under the lock, so no two workers get the same
            // one. Stopping is tested first, so no job is taken then.
            wake_.wait(lock, [&] { return stopping_ || TakeJob(job); });
            if (stopping_) return;
        }
        // An empty path or a failed decode still yields a result, with an empty dib, so the item
        // is reported and the outstanding count goes down.
        Decoded result{job.item, job.pictureIndex,
                       picture::DecodeCovering(ReadPreview(job.folder, job.path), limit_, crop_)};
        if (!result.dib && !job.path.empty()) LV_LOG_WARN("preview %s: no picture", job.path.c_str());
        std::lock_guard lock(mutex_);
        done_.push_back(std::move(result));
        // One message covers all results that finish before it is handled. If posting fails the
        // flag stays false and the next result tries again.
        if (!deliveryPosted_ && hwnd_) deliveryPosted_ = PostMessageA(hwnd_, kDecodedMessage, 0, 0) != FALSE;
    }
}

void PreviewDecoder::DeliverDecoded() {
    std::vector<Decoded> done;
    {
        std::lock_guard lock(mutex_);
        // Swapping the results out lets onDecoded run without the lock, so it may call Add or
        // PutFirst and the workers are not held up.
        done.swap(done_);
        deliveryPosted_ = false;
    }
    for (Decoded& decoded : done) {
        --outstanding_;
        if (onDecoded) onDecoded(decoded);
    }
}

LRESULT PreviewDecoder::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kDecodedMessage) {
        DeliverDecoded();
        return 0;
    }
    return DefaultProcedure(message, wParam, lParam);
}

}  // namespace lv
