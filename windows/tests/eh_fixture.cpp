// An external-like DLL (runtime linked statically) whose entry point throws and
// catches inside itself, as the controller does when UDP port 6454 is taken.
#include <system_error>

namespace {
void bind() {
    throw std::system_error(std::make_error_code(std::errc::address_in_use), "bind");
}
}  // namespace

extern "C" __declspec(dllexport) int main(void) {
    try {
        bind();
    } catch (const std::system_error &e) {
        return e.code() == std::errc::address_in_use ? 42 : 1;
    }
    return 0;
}
