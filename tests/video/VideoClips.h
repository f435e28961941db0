#pragma once
// Short test clips, made by ffmpeg at test time (make-clips.sh, run by ctest before the
// video tests) into build/clips.
#include <string>

namespace lvtest {

// Windows path of build/clips/<name>; empty when the clip is missing.
std::string Clip(const std::string& name);

}  // namespace lvtest
