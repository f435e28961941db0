#pragma once
// Extra decoders a user unpacked into the "codecs" folder beside the program.
#include <windows.h>
#include <dshow.h>

namespace lv::video {

// Loads the decoder DLLs of the codecs folder, each by its full path, once per process.
void LoadCodecFolderOnce();
// Adds one instance of each loaded decoder filter to the graph; returns how many.
int AddCodecFilters(IGraphBuilder* graph);

}  // namespace lv::video
