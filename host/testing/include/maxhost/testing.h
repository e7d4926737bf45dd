// What the test programs that load externals into the host share: a fixture
// that starts every test from a clean host, and the console's error lines.
#pragma once

#include <maxhost/host.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace maxhost::testing {

// The text of every error line on the console, in order.
inline std::vector<std::string> consoleErrors() {
    std::vector<std::string> out;
    for (const ConsoleLine& line : Host::instance().console()) {
        if (line.kind == ConsoleLine::Kind::error) out.push_back(line.text);
    }
    return out;
}

// Every console line as its kind and text, each checked to come from a box of
// `className`: a test of one box sees no line of another.
inline std::vector<std::pair<ConsoleLine::Kind, std::string>> consoleLinesOf(const std::string& className) {
    std::vector<std::pair<ConsoleLine::Kind, std::string>> out;
    for (const ConsoleLine& line : Host::instance().console()) {
        EXPECT_EQ(line.object_class, className) << line.text;
        out.emplace_back(line.kind, line.text);
    }
    return out;
}

// Runs the main thread's work, as Max's main loop would, until `done` holds or
// `deadline` has passed (a failsafe, not a wait); whether `done` holds.
inline bool runMainWorkUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    Host& host = Host::instance();
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done() && std::chrono::steady_clock::now() < end) {
        host.wait_for_main_work(2);
        host.run_deferred();
    }
    host.run_deferred();
    return done();
}

// What a patch does with each attribute the box's class lists, as Max's
// inspector and attribute messages do: reads it, and sends the value back as a
// message of the attribute's name. Each attribute that gives no value (an
// array may be empty), whose message the box does not take, or that posts an
// error or changes, gets one line: "<name>: <what went wrong>". None of them:
// an empty list. The console is cleared.
inline std::vector<std::string> attributesAPatchCannotReadAndSetBack(Box& box) {
    const ClassInfo info = Host::instance().class_info(box.class_name());
    if (info.attributes.empty()) return {"the class lists no attributes"};
    std::vector<std::string> problems;
    for (const AttributeInfo& a : info.attributes) {
        const Atoms before = box.get_attr(a.name);
        if (before.empty()) {
            if (a.size == 1) problems.push_back(a.name + ": no value");
            continue;
        }
        Host::instance().clear_console();
        std::string wrong;
        if (!box.send(a.name, before)) wrong += "; the message is not taken";
        for (const std::string& error : consoleErrors()) wrong += "; " + error;
        const Atoms after = box.get_attr(a.name);
        if (atoms_text(after) != atoms_text(before))
            wrong += "; " + atoms_text(before) + " became " + atoms_text(after);
        if (!wrong.empty()) problems.push_back(a.name + ": " + wrong.substr(2));
    }
    Host::instance().clear_console();
    return problems;
}

// Every test starts from a host with the suite's externals loaded (load()), no
// boxes, an empty console and virtual time at 0.
class ExternalsTest : public ::testing::Test {
protected:
    virtual LoadResult load() = 0;

    void SetUp() override {
        Host::instance().reset();
        const LoadResult loaded = load();
        ASSERT_TRUE(loaded.ok) << loaded.error;
        Host::instance().clear_console();
    }
    void TearDown() override { Host::instance().reset(); }

    // The box of that box text; throws when the host refuses it.
    Box& create(const std::string& text, const std::string& name = "") {
        std::string error;
        Box* box = Host::instance().create(text, name, &error);
        if (!box) throw std::runtime_error("cannot create \"" + text + "\": " + error);
        return *box;
    }
};

}  // namespace maxhost::testing
