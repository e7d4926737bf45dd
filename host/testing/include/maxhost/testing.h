// What the test programs that load externals into the host share: a fixture
// that starts every test from a clean host, and the console's error lines.
#pragma once

#include <maxhost/host.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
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
