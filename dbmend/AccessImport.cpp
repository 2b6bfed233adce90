/*
 * Imports an Access file in two passes over the schema's tables. The first pass counts the rows of
 * every table, so a missing required table fails before anything is written and the progress total
 * is known. The second pass, inside one transaction, inserts each source row column by column
 * through valueOf. valueOf turns source values into numbers, dates or text through SourceText, and
 * seals plain passwords.
 */
#include "AccessImport.h"

#include <optional>
#include <vector>

#include "SourceText.h"
#include "common/Secrets.h"
#include "common/db/Schema.h"
#include "common/db/SqlDialect.h"
#include "common/db/Transaction.h"

namespace orvane::dbmend {
namespace {

constexpr int kNoSuchTable = 3078;
constexpr int kCannotSeal = 3051;

// The hosting manager's tables: an installation of the messenger server alone has none.
bool optionalTable(std::string_view name) {
    return name == "GroupBackup" || name == "MemberBackup";
}

// Long, Boolean and AutoKey columns go through SourceText::number. An absent or empty date becomes
// NULL (monostate), and any other date is passed on as the source string.
db::DbValue valueOf(const db::ColumnDef& column, const SourceValue& value, SourceText& text) {
    switch (column.type) {
        case db::ColumnType::Long:
        case db::ColumnType::Boolean:
        case db::ColumnType::AutoKey:
            return static_cast<std::int64_t>(SourceText::number(value));
        case db::ColumnType::Date:
            if (!value || value->empty()) {
                return std::monostate{};
            }
            return *value;
        case db::ColumnType::Text:
        case db::ColumnType::LongText:
            break;
    }
    std::string plain = text.text(value);
    // A value that is already sealed is stored unchanged, so sealing is never applied twice.
    if (column.name == "Passwd" && !Secrets::isSealed(plain)) {
        std::optional<std::string> sealed = Secrets::seal(plain);
        if (!sealed) {
            throw db::DbError(kCannotSeal, "the secret key file cannot be created or read");
        }
        return *sealed;
    }
    return plain;
}

}  // namespace

ImportResult AccessImport::run(ConversionProgress& progress) {
    SourceText text(source_.textForm());
    std::size_t total = 0;
    for (const db::TableDef& table : db::schema::tables()) {
        std::optional<std::size_t> rows = source_.rowCount(table.name);
        // A missing required table throws before the transaction begins, so nothing is written.
        if (!rows && !optionalTable(table.name)) {
            throw db::DbError(kNoSuchTable, "The table '" + std::string(table.name) +
                                                "' does not exist in " + source_.file().string());
        }
        total += rows.value_or(0);
    }
    db::Transaction transaction(target_);
    std::size_t done = 0;
    for (const db::TableDef& table : db::schema::tables()) {
        // Tables absent from the file are skipped without a step; only optional tables can get
        // this far.
        if (!source_.rowCount(table.name)) {
            continue;
        }
        progress.stepStarted(table.name);
        std::vector<std::string_view> names;
        std::string columns;
        std::string markers;
        for (const db::ColumnDef& c : table.columns) {
            names.push_back(c.name);
            columns += (columns.empty() ? "" : ", ") + db::dialect::quote(c.name);
            markers += markers.empty() ? "?" : ", ?";
        }
        std::string sql = "INSERT INTO " + db::dialect::quote(table.name) + " (" + columns +
                          ") VALUES (" + markers + ")";
        // Columns are requested in schema order, so row[i] matches table.columns[i] and the i-th
        // marker.
        source_.read(table.name, names, [&](const SourceRow& row) {
            db::Statement& insert = target_.prepare(sql);
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                insert.bind(i, valueOf(table.columns[i], row[i], text));
            }
            insert.step();
            insert.reset();
            progress.rowsDone(++done, total);
        });
    }
    transaction.commit();
    return {done, text.replaced()};
}

}  // namespace orvane::dbmend
