// Alone in its object file: a program that defines the step itself never pulls this in.
#include "panel/SplashWindow.h"

namespace lv {
extern const DWORD kSplashFadeStepMs = 10;
}
