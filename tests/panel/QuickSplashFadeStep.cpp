// The splash of the test builds fades in and out in about a quarter of a second each way.
#include "panel/SplashWindow.h"

namespace lv {
extern const DWORD kSplashFadeStepMs = 1;
}
