#pragma once
// Writes the volume setting while the slider moves: at most every 200 ms during a drag
// and once more when the change is finished, so a drag is not a hundred file replaces.
#include <windows.h>

#include <functional>

namespace lv::panel {

class VolumeSaver {
public:
    static constexpr DWORD kMinimumGapMs = 200;
    using Clock = std::function<DWORD()>;
    using Writer = std::function<void(int position)>;

    // By default the tick count and WriteSetting("音量").
    VolumeSaver();
    VolumeSaver(Clock clock, Writer writer);

    void Changed(int position);
    // The drag is let go (or a key or wheel step is over): writes what is still unsaved.
    void Finished();

private:
    void Write(int position);

    Clock clock_;
    Writer writer_;
    bool written_ = false;  // anything written yet
    DWORD lastWrite_ = 0;
    bool pending_ = false;
    int pendingPosition_ = 0;
};

}  // namespace lv::panel
