/*
 * Turns a clip's name into its path under the build directory, or nothing.
 */
#include "VideoClips.h"

#include "TestSupport.h"

namespace lvtest {

std::string Clip(const std::string& name) {
    std::string path = BuildDirectory() + "\\clips\\" + name;
    return FileExists(path) ? path : std::string();
}

}  // namespace lvtest
