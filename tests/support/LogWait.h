#pragma once
// Waiting for log lines: the log is buffered and flushed every 50 ms, so tests poll the file
// with a bound.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace orvane::test {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::size_t countOf(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size())) {
        ++n;
    }
    return n;
}

// Polls until the predicate holds or the bound passes; the predicate's last answer.
template <class Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds bound = std::chrono::seconds(15)) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return pred();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// True once the file holds the text at least `count` times.
inline bool waitForLog(const std::filesystem::path& path, const std::string& needle,
                       std::size_t count = 1) {
    return waitUntil([&] { return countOf(readFile(path), needle) >= count; });
}

}  // namespace orvane::test
