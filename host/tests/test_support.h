// Shared fixture of the host tests: the fixture externals loaded once per
// process, a clean host for every test.
#pragma once

#include <gtest/gtest.h>

#include <maxhost/host.h>

#include <string>
#include <vector>

namespace hosttest {

inline std::string fixture(const std::string &class_name) {
    return std::string(ZEL_HOST_FIXTURES_DIR) + "/" + class_name + maxhost::Host::platform_suffix();
}

class HostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const maxhost::LoadResult r = maxhost::Host::instance().load(fixture("fx.probe"));
        ASSERT_TRUE(r.ok) << r.error;
    }
    void SetUp() override { host().reset(); }
    void TearDown() override { host().reset(); }

    static maxhost::Host &host() { return maxhost::Host::instance(); }

    maxhost::Box &make(const std::string &text, const std::string &name = "") {
        std::string error;
        maxhost::Box *b = host().create(text, name, &error);
        if (!b) throw std::runtime_error("cannot create " + text + ": " + error);
        return *b;
    }

    // Texts of a box's outlet events ("int 5"), optionally of one outlet only.
    static std::vector<std::string> texts(const maxhost::Box &b, int outlet = -1) {
        std::vector<std::string> out;
        for (const auto &e : b.events())
            if (outlet < 0 || e.outlet == static_cast<std::size_t>(outlet)) out.push_back(e.text());
        return out;
    }

    static std::vector<std::string> console_lines() {
        std::vector<std::string> out;
        for (const auto &l : host().console()) out.push_back(l.line());
        return out;
    }
};

}  // namespace hosttest
