// A DLL that exports its DllMain, as Max's MaxAudio.dll does: an external
// linked against its import library before its own runtime imports that one.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
