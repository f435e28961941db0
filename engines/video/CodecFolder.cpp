#include "CodecFolder.h"

namespace lv::video {

void LoadCodecFolderOnce() {}
int AddCodecFilters(IGraphBuilder*) { return 0; }

}  // namespace lv::video
