#include "MdbSource.h"

#include <mdbtools.h>
#include <stdlib.h>

#include <cstring>

#include "common/db/DbError.h"

namespace orvane::dbmend {
namespace {

constexpr int kCannotOpen = 3024;  // "could not find file"
constexpr int kBadName = 3265;     // "item not found in this collection"
// Largest value read: long memos must come through whole to be measured.
constexpr std::size_t kBindSize = 256 * 1024;

// Sets an environment variable for the length of a scope.
class EnvironmentValue {
  public:
    EnvironmentValue(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value, 1);
    }
    ~EnvironmentValue() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// libmdb hands a Jet 3 text out as UTF-8 of Latin-1, one character per byte of the file: this
// takes it back to those bytes.
std::string latin1Bytes(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xC0 && i + 1 < utf8.size()) {
            bytes += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            bytes += static_cast<char>(c);
        }
    }
    return bytes;
}

bool isText(const MdbColumn* column) {
    return column->col_type == MDB_TEXT || column->col_type == MDB_MEMO;
}

// A table definition read from the catalog, freed at the end of its scope.
class Table {
  public:
    Table(MdbHandle* mdb, std::string_view name) {
        std::string n(name);
        table_ = mdb_read_table_by_name(mdb, n.data(), MDB_TABLE);
        if (table_ != nullptr) {
            mdb_read_columns(table_);
        }
    }
    ~Table() {
        if (table_ != nullptr) {
            mdb_free_tabledef(table_);
        }
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    MdbTableDef* get() const { return table_; }

  private:
    MdbTableDef* table_ = nullptr;
};

MdbColumn* findColumn(MdbTableDef* table, std::string_view name, unsigned& number) {
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (name == column->name) {
            number = i + 1;
            return column;
        }
    }
    return nullptr;
}

}  // namespace

struct MdbSource::Handle {
    MdbHandle* mdb = nullptr;
};

MdbSource::MdbSource(std::filesystem::path file)
    : file_(std::move(file)), handle_(std::make_unique<Handle>()) {
    {
        // Latin-1 maps every byte to one character and back: the texts of a Jet 3 file reach
        // us as the bytes the file holds (Jet 4 files ignore this).
        EnvironmentValue jet3("MDB_JET3_CHARSET", "ISO-8859-1");
        EnvironmentValue output("MDBICONV", "UTF-8");
        handle_->mdb = mdb_open(file_.c_str(), MDB_NOFLAGS);
    }
    MdbHandle* mdb = handle_->mdb;
    if (mdb == nullptr) {
        throw db::DbError(kCannotOpen, "Could not open the Access file " + file_.string());
    }
    form_ = IS_JET3(mdb) ? TextForm::CodePage : TextForm::Utf8;
    mdb_set_bind_size(mdb, kBindSize);
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    if (mdb_read_catalog(mdb, MDB_ANY) == nullptr) {
        throw db::DbError(kCannotOpen, "The Access file " + file_.string() + " has no catalog");
    }
}

MdbSource::~MdbSource() {
    if (handle_->mdb != nullptr) {
        mdb_close(handle_->mdb);
    }
}

std::optional<std::size_t> MdbSource::rowCount(std::string_view table) {
    Table t(handle_->mdb, table);
    if (t.get() == nullptr) {
        return std::nullopt;
    }
    return t.get()->num_rows;
}

void MdbSource::read(std::string_view table, std::span<const std::string_view> columns,
                     const std::function<void(const SourceRow&)>& row) {
    Table t(handle_->mdb, table);
    if (t.get() == nullptr) {
        throw db::DbError(
            kBadName, "The table '" + std::string(table) + "' does not exist in " + file_.string());
    }
    std::vector<std::vector<char>> buffers(columns.size(), std::vector<char>(kBindSize + 1));
    std::vector<int> lengths(columns.size());
    std::vector<const MdbColumn*> bound(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        unsigned number = 0;
        bound[i] = findColumn(t.get(), columns[i], number);
        if (bound[i] == nullptr) {
            throw db::DbError(kBadName, "Item not found in this collection: " + std::string(table) +
                                            "." + std::string(columns[i]));
        }
        mdb_bind_column(t.get(), static_cast<int>(number), buffers[i].data(), &lengths[i]);
    }
    mdb_rewind_table(t.get());
    SourceRow values(columns.size());
    while (mdb_fetch_row(t.get())) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            std::string_view value(buffers[i].data(), static_cast<std::size_t>(lengths[i]));
            values[i] = form_ == TextForm::CodePage && isText(bound[i]) ? latin1Bytes(value)
                                                                        : std::string(value);
        }
        row(values);
    }
}

}  // namespace orvane::dbmend
