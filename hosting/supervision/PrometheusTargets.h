#pragma once
// The Prometheus file-based service discovery file of this machine's hosted servers: one target
// group per running server with a metrics endpoint,
//
//   [{"targets":["127.0.0.1:PORT"],"labels":{"site":"SITE","server":"SERVER"}}, ...]
//
// so one Prometheus job (file_sd_configs) follows every hosted server as it starts, moves to
// another port or ends. The file is replaced whole (written beside it, then renamed), so
// Prometheus never reads half of it, and only when its content changes.
//
// One thread at a time (ServerWatch's).

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::hosting {

class PrometheusTargets {
  public:
    struct Target {
        std::string siteID;
        std::string serverID;
        int port = 0;
    };

    explicit PrometheusTargets(std::filesystem::path file) : file_(std::move(file)) {}

    // The file's text for these targets.
    static std::string json(const std::vector<Target>& targets);
    // Writes the file unless it already holds this text; false (and `error` set) on failure.
    bool write(const std::vector<Target>& targets, std::string& error);

    const std::filesystem::path& file() const { return file_; }

  private:
    const std::filesystem::path file_;
    std::string written_;
};

}  // namespace orvane::hosting
