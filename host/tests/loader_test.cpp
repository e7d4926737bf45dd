// Loading externals: entry point lookup, one call per library, failures.
#include "test_support.h"

#include <algorithm>

using hosttest::fixture;
using hosttest::HostTest;

namespace {

// Looks for an exact match anywhere in the list, for results that may also hold classes from other
// libraries.
bool has(const std::vector<std::string> &v, const std::string &s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST_F(HostTest, ExtMainIsCalledAndItsClassesListed) {
    // Loaded by the fixture already: the second load reports the first result.
    const maxhost::LoadResult r = host().load(fixture("fx.probe"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.already_loaded);
    EXPECT_EQ(r.entry, "ext_main");
    EXPECT_EQ(r.classes, (std::vector<std::string>{"fx.probe", "fx.floatonly"}));
    EXPECT_TRUE(host().has_class("fx.probe"));
    EXPECT_TRUE(has(host().class_names(), "fx.floatonly"));
}

// Expects the first load to be new, so no other test in this process may load fx.mainonly before
// it.
TEST_F(HostTest, MainIsTheFallbackAndRunsOncePerLibrary) {
    const maxhost::LoadResult first = host().load(fixture("fx.mainonly"));
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.entry, "main");
    EXPECT_FALSE(first.already_loaded);
    EXPECT_EQ(first.classes, std::vector<std::string>{"fx.mainonly"});
    EXPECT_EQ(console_lines(), std::vector<std::string>{"fx.mainonly: main called"});
    // Removes the line from the first call, so that any line found afterwards would come from a
    // second one.
    host().clear_console();
    // Loading by folder and class name must reach the same library as loading by full path, or
    // main would run again.
    const maxhost::LoadResult again = host().load_class(ZEL_HOST_FIXTURES_DIR, "fx.mainonly");
    EXPECT_TRUE(again.ok);
    EXPECT_TRUE(again.already_loaded);
    EXPECT_TRUE(console_lines().empty());  // main was not called a second time
    EXPECT_EQ(host().class_info("fx.mainonly").name_space, "box");
}

TEST_F(HostTest, ExtMainWinsOverMain) {
    const maxhost::LoadResult r = host().load(fixture("fx.both"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.entry, "ext_main");
    EXPECT_TRUE(host().has_class("fx.both.ext"));
    // Each entry point registers a class of its own, so the absence of this one shows that main
    // was not run as well.
    EXPECT_FALSE(host().has_class("fx.both.main"));
}

// Failures come back in the result: ok is false and error holds the reason.
TEST_F(HostTest, LibrariesWithoutEntryPointOrFileFail) {
    const maxhost::LoadResult none = host().load(fixture("fx.noentry"));
    EXPECT_FALSE(none.ok);
    EXPECT_NE(none.error.find("neither ext_main nor main"), std::string::npos) << none.error;
    const maxhost::LoadResult missing = host().load(fixture("fx.missing"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("no such file"), std::string::npos) << missing.error;
    // A file that is no library.
    const maxhost::LoadResult junk = host().load(__FILE__);
    // Only some text is required here, since the wording of a system's library loader differs
    // between platforms.
    EXPECT_FALSE(junk.ok);
    EXPECT_FALSE(junk.error.empty());
}

}  // namespace
