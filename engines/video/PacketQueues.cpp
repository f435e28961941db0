/*
 * Moves packets from a reader to the decoders: Push blocks while there is no room, Pop while its
 * queue is empty, and one condition variable wakes both sides. Interrupt frees a waiting Push,
 * Flush starts the next serial with empty queues, and after Abort the calls to Push, Pop and
 * TryPop return false for good.
 */
#include "PacketQueues.h"

namespace lv::video {

void PacketQueues::Use(StreamKind kind, bool used) {
    std::lock_guard<std::mutex> guard(lock_);
    queues_[static_cast<int>(kind)].used = used;
}

// An unused stream counts as having enough, so it cannot keep the reader going. One short stream
// does: with 2 s of video and 0.5 s of audio queued there is room until the byte limit.
bool PacketQueues::HasRoomLocked() const {
    size_t bytes = queues_[0].bytes + queues_[1].bytes;
    if (bytes >= kMaxBytes) return false;
    return !(queues_[0].Enough() && queues_[1].Enough());
}

bool PacketQueues::Push(StreamKind kind, QueuedPacket item) {
    std::unique_lock<std::mutex> guard(lock_);
    // Markers never wait: they end a pass and take no room.
    if (item.kind == QueuedPacket::Kind::Data)
        changed_.wait(guard, [&] { return aborted_ || interrupted_ || HasRoomLocked(); });
    if (aborted_) return false;
    // One Push uses up the flag and drops its item; Flush clears it when no Push came.
    if (interrupted_) {
        interrupted_ = false;
        return true;
    }
    // Checked after the wait, because Flush may have changed the serial meanwhile.
    if (item.serial != serial_) return true;  // read before a seek: nobody wants it
    Queue& queue = queues_[static_cast<int>(kind)];
    if (item.packet) queue.bytes += static_cast<size_t>(item.packet->size);
    queue.durationUs += item.durationUs;
    queue.items.push_back(std::move(item));
    changed_.notify_all();
    return true;
}

bool PacketQueues::TakeLocked(Queue& queue, QueuedPacket* out) {
    if (queue.items.empty()) return false;
    *out = std::move(queue.items.front());
    queue.items.pop_front();
    // The packet has moved to out, so its size is read there.
    if (out->packet) queue.bytes -= static_cast<size_t>(out->packet->size);
    queue.durationUs -= out->durationUs;
    changed_.notify_all();
    return true;
}

bool PacketQueues::Pop(StreamKind kind, QueuedPacket* out) {
    std::unique_lock<std::mutex> guard(lock_);
    Queue& queue = queues_[static_cast<int>(kind)];
    changed_.wait(guard, [&] { return aborted_ || !queue.items.empty(); });
    if (aborted_) return false;
    return TakeLocked(queue, out);
}

bool PacketQueues::TryPop(StreamKind kind, QueuedPacket* out) {
    std::lock_guard<std::mutex> guard(lock_);
    if (aborted_) return false;
    return TakeLocked(queues_[static_cast<int>(kind)], out);
}

void PacketQueues::Flush(int serial) {
    std::lock_guard<std::mutex> guard(lock_);
    for (Queue& queue : queues_) {
        queue.items.clear();
        queue.bytes = 0;
        queue.durationUs = 0;
    }
    serial_ = serial;
    interrupted_ = false;
    changed_.notify_all();
}

int PacketQueues::serial() {
    std::lock_guard<std::mutex> guard(lock_);
    return serial_;
}

void PacketQueues::Interrupt() {
    std::lock_guard<std::mutex> guard(lock_);
    interrupted_ = true;
    changed_.notify_all();
}

void PacketQueues::Abort() {
    std::lock_guard<std::mutex> guard(lock_);
    aborted_ = true;
    changed_.notify_all();
}

}  // namespace lv::video
