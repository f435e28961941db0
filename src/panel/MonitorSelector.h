#pragma once
// The monitor selector: with more than one monitor, a small group "显示器" below the
// panel's groups ("分组框EX4") with mode buttons "全部", "1", "2", ... ("显示器按钮0",
// "显示器按钮1", ...). With one monitor there is none and the panel is as designed.
#include <windows.h>

#include <memory>
#include <vector>

#include "panel/MonitorChoice.h"
#include "toolkit/Buttons.h"
#include "toolkit/GroupBox.h"

namespace lv::panel {

class MonitorSelector {
public:
    explicit MonitorSelector(MonitorChoices& choices) : choices_(choices) {}
    // Builds it again for that many monitors (none for one); the choice goes back to "全部"
    // when the monitor chosen is gone.
    void Rebuild(HWND body, size_t monitors);

private:
    void Clear();
    MonitorChoices& choices_;
    toolkit::GroupBox group_;
    std::vector<std::unique_ptr<toolkit::ModeButton>> buttons_;
    size_t shownFor_ = 1;
};

}  // namespace lv::panel
