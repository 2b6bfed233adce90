#pragma once
// An SQLite file of the old single-server layout ("OrvaneServer.db"): the old tables, texts
// kept as CP949 bytes. Opened read-only, so reading never changes the file.
// Single-threaded; see SourceDatabase.

#include "SourceDatabase.h"
#include "common/db/Database.h"

namespace orvane::dbmend {

class SqliteSource : public SourceDatabase {
  public:
    explicit SqliteSource(std::filesystem::path file);

    TextForm textForm() const override { return TextForm::CodePage; }
    const std::filesystem::path& file() const override { return file_; }
    std::optional<std::size_t> rowCount(std::string_view table) override;
    void read(std::string_view table, std::span<const std::string_view> columns,
              const std::function<void(const SourceRow&)>& row) override;

  private:
    std::filesystem::path file_;
    db::Database db_;
};

}  // namespace orvane::dbmend
