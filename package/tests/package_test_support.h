// What the package's test programs share: where the package's sources and the
// built externals are, which classes this build makes, and test names made of
// file and class names.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace package_test {

inline const std::string packageDir = ZEL_PACKAGE_SOURCE_DIR;
inline const std::string externalsDir = ZEL_EXTERNALS_DIR;
// The externals this build makes (a 32-bit build from the SDK has no qz.set-matrix).
inline const std::vector<std::string> classNames = {ZEL_PACKAGE_CLASSES};

inline bool built(const std::string &className) {
    return std::find(classNames.begin(), classNames.end(), className) != classNames.end();
}

// "help/zel.artnet.in.maxhelp" -> "help_zel_artnet_in_maxhelp"
inline std::string testName(const ::testing::TestParamInfo<std::string> &param) {
    std::string n = param.param;
    std::replace_if(
        n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return n;
}

}  // namespace package_test
