// eh_probe with-libgcc-dll|without-libgcc-dll <dll>: loads the DLL into a process
// that has libgcc_s_dw2-1.dll, or has none (as Max), and calls its exported
// main, which must return 42. Exits 0 then, 3 if the process aborts (msvcrt's
// abort), other codes on other faults.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    // As another plug-in built with a shared libgcc would bring it in.
    if (mode == "with-libgcc-dll" && !LoadLibraryA("libgcc_s_dw2-1.dll")) {
        std::printf("cannot load libgcc_s_dw2-1.dll, nothing to show\n");
        return 6;
    }
    if (mode == "without-libgcc-dll" && GetModuleHandleA("libgcc_s_dw2-1.dll")) {
        std::printf("libgcc_s_dw2-1.dll is loaded already, nothing to show\n");
        return 6;
    }
    HMODULE dll = LoadLibraryA(argv[2]);
    if (!dll) {
        std::printf("cannot load %s\n", argv[2]);
        return 4;
    }
    auto entry = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(dll, "main")));
    if (!entry) return 5;
    const int result = entry();
    std::printf("main returned %d\n", result);
    return result == 42 ? 0 : 1;
}
