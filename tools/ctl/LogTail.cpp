/*
 * Reads log files directly from disk. lastLines() scans back from the end for the last whole lines
 * and reports the offset after them, follow() polls from that offset for new bytes, and newest()
 * picks the most recently written file with a given prefix. Lines are split at "\n" with a
 * trailing "\r" removed, and a line without its "\n" is never handed out.
 */
#include "LogTail.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace orvane::tools {
namespace {

std::string withoutCr(std::string line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace

std::vector<std::string> LogTail::lastLines(const std::filesystem::path& file, std::size_t count,
                                            std::uintmax_t& end) {
    // A busy day's log is large: read back from the end only as far as the lines reach.
    std::error_code ec;
    // A missing or unreadable file gives no lines and an end of 0.
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    end = 0;
    if (ec) {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::string tail;
    // Each pass reads twice as much as the last, from 64 KiB up to the whole file.
    for (std::uintmax_t block = 64 * 1024;; block *= 2) {
        std::uintmax_t from = size > block ? size - block : 0;
        // Clears end-of-file from the previous pass so the seek and read work again.
        in.clear();
        in.seekg(static_cast<std::streamoff>(from));
        tail.assign(size - from, '\0');
        in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
        tail.resize(static_cast<std::size_t>(in.gcount()));
        // A line still being written (no "\n" yet) waits for the next read.
        std::size_t complete = tail.rfind('\n');
        end = complete == std::string::npos ? from : from + complete + 1;
        tail.resize(complete == std::string::npos ? 0 : complete + 1);
        std::size_t lineCount = 0;
        for (char c : tail) {
            lineCount += c == '\n' ? 1 : 0;
        }
        // More than count newlines means the block's first line, which may start mid-line, can be
        // dropped and count whole lines still remain; at the file start every line is whole.
        if (from == 0 || lineCount > count) {
            break;
        }
    }
    std::vector<std::string> lines;
    std::istringstream split(tail);
    for (std::string line; std::getline(split, line);) {
        lines.push_back(withoutCr(std::move(line)));
    }
    if (lines.size() > count) {
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    }
    return lines;
}

void LogTail::follow(const std::filesystem::path& file, std::uintmax_t from,
                     const std::function<void(const std::string&)>& lineOut,
                     const std::function<bool()>& stopped) {
    std::string partial;
    while (!stopped()) {
        std::error_code ec;
        std::uintmax_t size = std::filesystem::file_size(file, ec);
        // Bytes are read only once the size has grown past from.
        if (!ec && size > from) {
            std::ifstream in(file, std::ios::binary);
            in.seekg(static_cast<std::streamoff>(from));
            std::string chunk(size - from, '\0');
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.resize(static_cast<std::size_t>(in.gcount()));
            from += chunk.size();
            // A line split across two reads waits in partial until its "\n" arrives.
            partial += chunk;
            std::size_t nl;
            while ((nl = partial.find('\n')) != std::string::npos) {
                lineOut(withoutCr(partial.substr(0, nl)));
                partial.erase(0, nl + 1);
            }
        }
        // stopped() is checked once per 200 ms cycle.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

std::optional<std::filesystem::path> LogTail::newest(const std::filesystem::path& folder,
                                                     const std::string& prefix) {
    std::optional<std::filesystem::path> best;
    std::filesystem::file_time_type bestTime;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        // Files not starting with prefix, or not regular files, are skipped.
        if (name.rfind(prefix, 0) != 0 || !entry.is_regular_file(ec)) {
            continue;
        }
        auto t = entry.last_write_time(ec);
        // Only a strictly newer time wins, so of equal times the first one found is kept.
        if (!best || t > bestTime) {
            best = entry.path();
            bestTime = t;
        }
    }
    return best;
}

}  // namespace orvane::tools
