#pragma once
// Pictures the picture tests and the catalog tests decode that no file of ours holds:
// GIFs of any size and frame count, and bytes that are no usable picture.
#include <string>
#include <vector>

namespace lvtest {

// A GIF of diagonal bands in 128 colours, with frames - 1 further one-pixel frames.
std::string MakeGif(int width, int height, int frames);

struct BadPicture {
    const char* name;
    std::string bytes;
};
// A cut and a corrupt 1080p JPEG, nothing, a JPEG header alone, a PNG claiming
// 30000 x 30000, random bytes. GDI+ must be started.
std::vector<BadPicture> BadPictures();

}  // namespace lvtest
