// Two DLLs that each link the engine in, as two externals do, share the
// process's one engine and its one socket on 6454.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct EngineDll {
    explicit EngineDll(const char* path) : module(LoadLibraryA(path)) {
        if (module == nullptr) return;
        hold = reinterpret_cast<void* (*)()>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "engine_share_hold")));
        release = reinterpret_cast<void (*)()>(GetProcAddress(module, "engine_share_release"));
    }
    HMODULE module;
    void* (*hold)() = nullptr;
    void (*release)() = nullptr;
};

TEST(EngineShare, TwoDllsOfOneBuildShareTheProcesssEngine) {
    EngineDll a(ZEL_ENGINE_SHARE_FIXTURE_A);
    EngineDll b(ZEL_ENGINE_SHARE_FIXTURE_B);
    ASSERT_NE(a.module, nullptr);
    ASSERT_NE(b.module, nullptr);
    ASSERT_NE(a.module, b.module) << "the two fixtures must be two DLLs";
    ASSERT_TRUE(a.hold && a.release && b.hold && b.release);

    void* first = a.hold();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(b.hold(), first) << "the second DLL made an engine, and a socket, of its own";

    // The engine outlives the DLL that made it while the other holds it.
    a.release();
    EXPECT_EQ(a.hold(), first);

    // Once both let go, the next engine, made by either, is again the one for both.
    a.release();
    b.release();
    void* second = b.hold();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(a.hold(), second);
    a.release();
    b.release();
}

}  // namespace
