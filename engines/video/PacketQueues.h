#pragma once
// The packets the reader has read and the decoders have not yet taken: one queue per
// stream under one lock, bounded in bytes and in duration. The reader waits while every
// stream holds enough (or the bytes are at their limit); a decoder waits while its queue
// is empty. Each item carries the serial of the read it came from: a seek bumps the
// serial and drops whatever is queued.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "FFmpegHandles.h"

namespace lv::video {

enum class StreamKind { Video = 0, Audio = 1 };

struct QueuedPacket {
    enum class Kind { Data, EndOfPass, EndOfFile };
    Kind kind = Kind::Data;
    UniquePacket packet;       // Data only
    int serial = 0;
    int64_t timelineOffsetUs = 0;  // added to the stream's times: passes follow each other
    int64_t durationUs = 0;
};

class PacketQueues {
public:
    // A few seconds of a high-rate stream at most.
    static constexpr size_t kMaxBytes = 24 * 1024 * 1024;
    // Enough queued: the reader rests.
    static constexpr int64_t kEnoughUs = 2'000'000;
    static constexpr size_t kEnoughPackets = 60;

    void Use(StreamKind kind, bool used);
    // Reader: waits for room, then queues; false once aborted (the packet is dropped).
    bool Push(StreamKind kind, QueuedPacket item);
    // Decoders: waits for an item of the current serial; false once aborted.
    bool Pop(StreamKind kind, QueuedPacket* out);
    // Does not wait; false when there is nothing.
    bool TryPop(StreamKind kind, QueuedPacket* out);
    // A waiting Push gives up (its packet is dropped): the reader has a seek to do.
    void Interrupt();
    // Drops everything and moves to a new serial.
    void Flush(int serial);
    int serial();
    void Abort();

private:
    struct Queue {
        bool used = false;
        std::deque<QueuedPacket> items;
        size_t bytes = 0;
        int64_t durationUs = 0;
        bool Enough() const { return !used || durationUs >= kEnoughUs || items.size() >= kEnoughPackets; }
    };
    bool HasRoomLocked() const;
    bool TakeLocked(Queue& queue, QueuedPacket* out);

    std::mutex lock_;
    std::condition_variable changed_;
    Queue queues_[2];
    int serial_ = 0;
    bool aborted_ = false;
    bool interrupted_ = false;
};

}  // namespace lv::video
