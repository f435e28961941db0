#pragma once
// Decodes the catalog's preview pictures on a small pool of worker threads, so the panel
// answers while a large library is still being decoded. Pictures in view go first; each
// result comes back on the thread that made the decoder, through its message queue.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Handles.h"
#include "base/Window.h"
#include "picture/Dib.h"

namespace lv {

class PreviewDecoder : public WindowBase<PreviewDecoder> {
public:
    static constexpr const char* kClassName = "Lumivane.PreviewDecoder";

    struct Decoded {
        int item = 0;
        int pictureIndex = 0;
        picture::Dib dib;  // empty: no picture
    };

    // Make it on the thread that pumps messages for the list: results arrive there.
    // threadCount 0 picks one from the number of processors.
    explicit PreviewDecoder(int threadCount = 0);
    ~PreviewDecoder();
    PreviewDecoder(const PreviewDecoder&) = delete;
    PreviewDecoder& operator=(const PreviewDecoder&) = delete;

    // Pictures are decoded to cover this box (device pixels), cropped to it with crop.
    void SetPictureBox(SIZE limit, bool crop);
    // Queues the preview file of an item, read only from inside its wallpaper's folder.
    void Add(int item, int pictureIndex, std::string folder, std::string previewPath);
    // These items (in view) are decoded before the rest of the queue.
    void PutFirst(int firstItem, int lastItem);
    // Starts the workers on the queue (once; what is added later is decoded too). The
    // fill of a list calls it when done, so the workers do not slow it down.
    void Start();
    // Wakes the workers and joins them; what is still queued is dropped. Idempotent.
    void Stop();
    // Queued or decoded but not yet handed to onDecoded.
    int Outstanding() const { return outstanding_.load(); }
    int ThreadCount() const { return static_cast<int>(workers_.size()); }

    // Called on the owning thread for every queued item, in the order they finish.
    std::function<void(Decoded& decoded)> onDecoded;

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Job {
        int item = 0;
        int pictureIndex = 0;
        std::string folder;
        std::string path;
        bool taken = false;
    };

    static DWORD WINAPI WorkerEntry(void* self);
    void RunWorker();
    // With the lock held: the next job to decode, visible ones first; false when none.
    bool TakeJob(Job& job);
    void DeliverDecoded();

    const int wantedThreads_;
    SIZE limit_{150, 150};
    bool crop_ = false;
    std::vector<UniqueHandle> workers_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> outstanding_{0};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Job> jobs_;                     // in the order added
    std::unordered_map<int, size_t> jobOfItem_;  // item number to its job
    std::deque<size_t> first_;                  // jobs of the items in view
    size_t next_ = 0;                           // the next job in order
    std::vector<Decoded> done_;
    bool deliveryPosted_ = false;
};

}  // namespace lv
