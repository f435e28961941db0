#pragma once
// Extra decoders a user unpacked into the "codecs" folder beside the program: DirectShow
// filter DLLs, made available to this process only. Each is loaded by its full path;
// nothing is registered in the system.
#include <windows.h>
#include <dshow.h>

namespace lv::video {

// Loads the filter DLLs of the codecs folder once per process and learns their filter
// classes by letting each register itself into a private, throwaway registry key.
void LoadCodecFolderOnce();
// Number of filter classes found there.
int CodecFilterCount();
// Adds one instance of each of those filters to the graph; returns how many were added.
int AddCodecFilters(IGraphBuilder* graph);

}  // namespace lv::video
