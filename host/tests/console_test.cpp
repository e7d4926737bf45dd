// The console sink, and the thread safety of console and symbol table.
#include "test_support.h"

#include <atomic>
#include <set>
#include <thread>

using hosttest::HostTest;
using maxhost::atoms;
using maxhost::ConsoleLine;

namespace {

// The err and post messages make lines owned by the box, so line() puts "fx.probe: " before the
// text, while gpost makes a line without an owner and line() returns the bare text. The sink must
// get the same three lines, in the same order, as the stored console.
TEST_F(HostTest, ConsoleKeepsTheTextAndNamesTheObjectsClass) {
    maxhost::Box &b = make("fx.probe");
    std::vector<std::string> sunk;
    host().set_console_sink([&](const ConsoleLine &l) { sunk.push_back(l.line()); });
    b.send("err", atoms("foo"));
    b.send("post", atoms("hello"));
    b.send("gpost", atoms("banner V1.0"));
    const auto lines = host().console();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].kind, ConsoleLine::Kind::error);
    EXPECT_EQ(lines[0].object_class, "fx.probe");
    EXPECT_EQ(lines[0].text, "foo is not a valid IP address");
    EXPECT_EQ(lines[0].line(), "fx.probe: foo is not a valid IP address");
    EXPECT_EQ(lines[1].kind, ConsoleLine::Kind::post);
    EXPECT_EQ(lines[1].line(), "fx.probe: post hello");
    EXPECT_EQ(lines[2].object_class, "");
    EXPECT_EQ(lines[2].line(), "banner V1.0");
    const std::vector<std::string> expected = {"fx.probe: foo is not a valid IP address",
                                               "fx.probe: post hello", "banner V1.0"};
    EXPECT_EQ(sunk, expected);
    host().clear_console();
    EXPECT_TRUE(host().console().empty());
}

// The line is 5002 characters, 5000 for the word and two for "|7". The tail comes after the long
// argument, so it shows that formatting does not stop at a fixed buffer size.
TEST_F(HostTest, LongConsoleLinesAreKeptWhole) {
    const std::string word(5000, 'x');
    object_post(nullptr, "%s|%d", word.c_str(), 7);
    ASSERT_EQ(host().console().size(), 1u);
    EXPECT_EQ(host().console()[0].text, word + "|7");
}

TEST_F(HostTest, ConsoleAndSymbolsTakeManyThreadsAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    // Atomic, because the sink can run on several of the threads at the same time.
    std::atomic<int> sunk{0};
    host().set_console_sink([&](const ConsoleLine &) { ++sunk; });
    std::vector<std::thread> threads;
    // Sized before any thread starts, so the outer vector never moves and each thread appends only
    // to its own inner vector without a lock.
    std::vector<std::vector<t_symbol *>> seen(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kLines; ++i) {
                // All threads ask for the same 200 names, so they compete to create each symbol.
                seen[t].push_back(gensym(("shared" + std::to_string(i)).c_str()));
                object_error(nullptr, "thread %d line %d", t, i);
            }
        });
    }
    // Join before reading: only then are the 8 * 200 = 1600 lines complete and the vectors free to
    // read.
    for (auto &th : threads) th.join();
    EXPECT_EQ(host().console().size(), static_cast<std::size_t>(kThreads * kLines));
    EXPECT_EQ(sunk.load(), kThreads * kLines);
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]);  // one symbol per name
    // Equal pointers across threads would also result if all names shared one symbol; 200 distinct
    // pointers rule that out.
    std::set<t_symbol *> distinct(seen[0].begin(), seen[0].end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kLines));
    EXPECT_STREQ(seen[0][17]->s_name, "shared17");
}

TEST_F(HostTest, CommonSymbolsTableIsOneTableAndTranslationKeepsTheText) {
    t_common_symbols_table *t = common_symbols_gettable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, common_symbols_gettable());
    // Symbols are compared by pointer, so the translated name must be the very symbol gensym
    // gives. str_tr returns characters, which are compared by content.
    EXPECT_EQ(gensym_tr("Start Net"), gensym("Start Net"));
    EXPECT_STREQ(str_tr("Settings"), "Settings");
}

}  // namespace
