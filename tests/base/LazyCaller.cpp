// Calls one engine function by name, as the program does: lazy_caller DLL FUNCTION.
// Exits 7 when the call went through.
#include <windows.h>

#include "base/LazyFunction.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    lv::LazyFunction<DWORD __stdcall()> function(argv[1], argv[2]);
    function();
    return 7;
}
