// The main of every test program. It ends the process as soon as the cases have run:
// under Wine a test process that loaded the shell, COM or GDI+ now and then hangs in
// its exit clean-up after every case passed, which ctest can only report as a timeout.
// Each case cleans up what it made itself (windows, programs, browsers, files).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
