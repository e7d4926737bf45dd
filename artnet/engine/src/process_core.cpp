#include "artnet/engine/process_core.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <string>
#endif

namespace zelartnet {
namespace detail {

#ifndef _WIN32

std::weak_ptr<ArtNetCore>& processCore() {
    static std::weak_ptr<ArtNetCore> core;
    return core;
}

#else

namespace {

// What the named memory holds: set once, by the first DLL of the build that
// asks, and never freed, since Max never unloads an external.
struct SharedSlot {
    std::uint32_t magic;
    std::uint32_t size;
    std::weak_ptr<ArtNetCore>* core;
};
constexpr std::uint32_t slotMagic = 0x7a656c41;  // "zelA"

std::wstring slotName(const char* suffix) {
    std::wstring name = L"Local\\zel.artnet.engine." + std::to_wstring(GetCurrentProcessId()) + L".";
    for (const char* c = ZEL_ENGINE_BUILD_ID; *c; ++c) name += static_cast<wchar_t>(*c);
    for (const char* c = suffix; *c; ++c) name += static_cast<wchar_t>(*c);
    return name;
}

std::weak_ptr<ArtNetCore>* sharedCore() {
    // A named mutex orders the DLLs that look for the slot at the same moment.
    HANDLE lock = CreateMutexW(nullptr, FALSE, slotName(".lock").c_str());
    if (lock == nullptr) return nullptr;
    WaitForSingleObject(lock, INFINITE);
    std::weak_ptr<ArtNetCore>* core = nullptr;
    // The mapping's handle stays open for the process's life: the name lives as
    // long as a handle to it does.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedSlot),
                                        slotName(".core").c_str());
    if (mapping != nullptr) {
        auto* slot =
            static_cast<SharedSlot*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedSlot)));
        if (slot != nullptr) {
            if (slot->magic != slotMagic) {
                slot->core = new std::weak_ptr<ArtNetCore>();
                slot->size = sizeof(std::weak_ptr<ArtNetCore>);
                slot->magic = slotMagic;
            }
            if (slot->size == sizeof(std::weak_ptr<ArtNetCore>)) core = slot->core;
        }
    }
    ReleaseMutex(lock);
    CloseHandle(lock);
    return core;
}

}  // namespace

std::weak_ptr<ArtNetCore>& processCore() {
    static std::weak_ptr<ArtNetCore>* const shared = sharedCore();
    // Without named memory (never seen) this DLL keeps an engine of its own.
    static std::weak_ptr<ArtNetCore> own;
    return shared != nullptr ? *shared : own;
}

#endif

}  // namespace detail
}  // namespace zelartnet
