#pragma once
// An Access database file read through mdbtools' libmdb: the old installation's
// "OrvaneServer.mdb" or a current-layout file of the Windows programs.
//
// An Access 97 file (Jet 3) keeps its texts in the code page of the machine that wrote it, and
// libmdb would guess a code page from the file's sort order (for Korean files it guesses
// EUC-KR, which lacks most of CP949). So the texts of such a file are taken through unchanged
// as bytes and decoded by Dbmend's own code page, which counts what it cannot convert. Texts of
// later files are Unicode already.
//
// Owns the libmdb handle. Single-threaded; opening a Jet 3 file sets MDB_JET3_CHARSET in the
// environment for the length of the open, so open no other Access file on another thread.
// See SourceDatabase for the errors.

#include <memory>

#include "SourceDatabase.h"

namespace orvane::dbmend {

class MdbSource : public SourceDatabase {
  public:
    explicit MdbSource(std::filesystem::path file);  // throws db::DbError
    ~MdbSource() override;
    MdbSource(const MdbSource&) = delete;
    MdbSource& operator=(const MdbSource&) = delete;

    TextForm textForm() const override { return form_; }
    const std::filesystem::path& file() const override { return file_; }
    std::optional<std::size_t> rowCount(std::string_view table) override;
    void read(std::string_view table, std::span<const std::string_view> columns,
              const std::function<void(const SourceRow&)>& row) override;

  private:
    std::filesystem::path file_;
    struct Handle;  // libmdb's handle, behind a name of ours
    std::unique_ptr<Handle> handle_;
    TextForm form_ = TextForm::Utf8;
};

}  // namespace orvane::dbmend
