// Stand-in for a running velTRACK.exe in the update tests: stays alive for
// the given number of milliseconds, holding its program file open as a
// running program does.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    Sleep(argc > 1 ? static_cast<DWORD>(std::atoi(argv[1])) : 3000);
    return 0;
}
