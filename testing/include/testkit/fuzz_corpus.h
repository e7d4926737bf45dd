// A fuzzer's folders of inputs (its seed corpus, its kept crash inputs), for the
// tests that replay them through the decoder.
#pragma once

#include "testkit/bytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zeltest {

// The input files of `dir` in name order; the folder's notes (*.md) are not inputs.
inline std::vector<std::filesystem::path> corpusInputs(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() != ".md") out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline Bytes loadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zeltest
