#pragma once
// The launcher prepared for one member's mail: a copy of QuillSetup with the member's install
// trailer appended, in a folder of its own. The trailer carries the member's password, so the
// folder is made private (mkdtemp, mode 0700) and the file readable by its owner only (0600).
// The copy and its folder are removed when the object goes, whatever happened in between.
//
// Owns the folder and the file. Used by one thread (the mail thread).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace orvane::manager {

class LauncherCopy {
  public:
    // Copies `launcher` into a new private folder under `tempRoot`, under the same file name,
    // and appends `trailer`. Nothing (and *error says why) when any step fails; whatever was
    // made by then is removed.
    static std::unique_ptr<LauncherCopy> make(const std::filesystem::path& launcher,
                                              std::string_view trailer,
                                              const std::filesystem::path& tempRoot,
                                              std::string* error);
    ~LauncherCopy();
    LauncherCopy(const LauncherCopy&) = delete;
    LauncherCopy& operator=(const LauncherCopy&) = delete;

    const std::filesystem::path& file() const { return file_; }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    explicit LauncherCopy(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::filesystem::path folder_;
    std::filesystem::path file_;
};

}  // namespace orvane::manager
