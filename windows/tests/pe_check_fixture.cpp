// A DLL built the wrong way on purpose (C++ runtime linked as DLLs, no Max
// imports), so the deliverable check can be seen to reject one.
#include <string>

extern "C" __declspec(dllexport) int main(void) {
    static std::string banner;
    banner = "fixture";
    return static_cast<int>(banner.size());
}
