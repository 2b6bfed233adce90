/*
 * Builds a small Access database file in memory, one fixed-size page at a time, and writes it out.
 * writeAccessFile places the header page, a usage-map page, the catalog's definition page, then
 * for each table a definition page and its data pages, and last the catalog's own data pages.
 * encodeRow turns each row into the format's byte layout, and dataPages packs the encoded rows
 * into pages. A page's number is its index in the pages vector, so the catalog rows and the usage
 * maps can only be built after every other page is placed. currentLayoutTables makes sample tables
 * from the database schema.
 */
#include "AccessFile.h"

#include <iconv.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "common/CodePage.h"
#include "common/db/Schema.h"

namespace orvane::test {
namespace {

// Where the two formats differ.
struct Format {
    // Selects UCS-2 text, two-byte counts and the Jet 4 column layout in tdefPage.
    bool jet4;
    std::size_t pageSize;
    std::size_t rowCountAt;  // of a data page
    std::size_t countSize;   // bytes of a row's column count, eod, offsets, var count
    std::size_t rc4Length;   // of the header's scrambled block
};

constexpr Format kJet3{false, 2048, 8, 1, 126};
constexpr Format kJet4{true, 4096, 12, 2, 128};

using Page = std::vector<std::uint8_t>;

// Writes v little-endian at byte at; the caller keeps at + 1 inside the page.
void put16(Page& p, std::size_t at, unsigned v) {
    p[at] = static_cast<std::uint8_t>(v);
    p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Page& p, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
void append16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void append32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}
// Jet 3 keeps counts and offsets in one byte, so a value above 255 cannot be stored and stops the
// build.
void appendCount(std::string& s, const Format& f, unsigned v) {
    if (f.countSize == 2) {
        append16(s, v);
    } else {
        if (v > 255) {
            throw std::runtime_error("Jet 3 row longer than 255 bytes");
        }
        s += static_cast<char>(v);
    }
}

std::string ucs2(const std::string& utf8) {
    iconv_t cd = iconv_open("UCS-2LE", "UTF-8");
    // Each UTF-8 byte yields at most one UCS-2 unit of two bytes, so twice the input size always
    // fits; for example 'ab' becomes 4 bytes. Unused space is cut off after the conversion.
    std::string out(utf8.size() * 2 + 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    // iconv returns -1 on input it cannot convert; the converter is closed before this check so it
    // is freed in either case.
    if (r == static_cast<std::size_t>(-1)) {
        throw std::runtime_error("text is not UTF-8");
    }
    out.resize(out.size() - outLeft);
    return out;
}

// The header page's settings block is scrambled with RC4 under a fixed key.
void rc4(const std::uint8_t* key, std::size_t keyLen, std::uint8_t* data, std::size_t len) {
    // The first two loops build the permutation from the key, and the third XORs the keystream
    // into the data in place, so running it again restores the original bytes.
    std::array<std::uint8_t, 256> s;
    for (int i = 0; i < 256; ++i) {
        s[i] = static_cast<std::uint8_t>(i);
    }
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLen]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (std::size_t n = 0, i = 0, j = 0; n < len; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

Page headerPage(const Format& f) {
    Page p(f.pageSize, 0);
    p[1] = 0x01;
    std::memcpy(&p[4], "Standard Jet DB", 15);
    put32(p, 0x14, f.jet4 ? 1 : 0);
    put16(p, 0x3A, 0x0412);  // Korean sort order
    put16(p, 0x3C, 949);     // code page
    put32(p, 0x3E, 0);       // no page encryption
    const std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    // Runs last, so the sort order, code page and encryption fields written above, which all lie
    // in the block starting at 0x18, are stored scrambled.
    rc4(key, 4, &p[0x18], f.rc4Length);
    return p;
}

// Boolean counts as fixed but takes no bytes (fixedSize is 0), because its value is kept in the
// null mask.
bool isFixed(AccessType t) {
    return t == AccessType::Boolean || t == AccessType::Integer || t == AccessType::Long ||
           t == AccessType::DateTime;
}
std::uint8_t typeCode(AccessType t) {
    switch (t) {
        case AccessType::Boolean:
            return 0x01;
        case AccessType::Integer:
            return 0x03;
        case AccessType::Long:
            return 0x04;
        case AccessType::DateTime:
            return 0x08;
        case AccessType::Text:
            return 0x0A;
        case AccessType::Memo:
            return 0x0C;
    }
    // Reached only for a value outside the enum, which is then treated as Text.
    return 0x0A;
}
unsigned fixedSize(AccessType t) {
    switch (t) {
        case AccessType::Integer:
            return 2;
        case AccessType::Long:
            return 4;
        case AccessType::DateTime:
            return 8;
        default:
            return 0;
    }
}

// Days since 1899-12-30, Access's date.
double accessDate(const std::string& iso) {
    // Reads the year, month and day at fixed positions of "YYYY-MM-DD"; stoi throws on text that
    // is not a number there.
    int y = std::stoi(iso.substr(0, 4)), m = std::stoi(iso.substr(5, 2)),
        d = std::stoi(iso.substr(8, 2));
    using namespace std::chrono;
    sys_days day = year_month_day{year{y}, month{static_cast<unsigned>(m)},
                                  std::chrono::day{static_cast<unsigned>(d)}};
    sys_days epoch = year_month_day{year{1899}, December, std::chrono::day{30}};
    // Counts whole days, so the epoch itself gives 0.0 and the next day 1.0.
    return static_cast<double>((day - epoch).count());
}

// The stored bytes of a variable column's value.
std::string varBytes(const Format& f, AccessType type, const std::string& value) {
    std::string data = f.jet4 ? ucs2(value) : value;
    if (type == AccessType::Memo) {
        std::string header;
        // A memo is stored inline: its length with the top bit set, then 8 zero bytes, then the
        // data; 3 bytes of data give 0x80000003.
        append32(header, static_cast<std::uint32_t>(data.size()) | 0x80000000u);
        header.append(8, '\0');
        data = header + data;
    }
    return data;
}

// A row: column count, fixed part, variable part, then from the end backwards the null mask
// (a set bit: not null, or true for yes/no), the variable count, the variable columns'
// offsets and the end of the variable data.
std::string encodeRow(const Format& f, const AccessTable& t,
                      const std::vector<AccessValue>& values) {
    std::size_t n = t.columns.size();
    std::string fixed;
    std::string var;
    std::vector<unsigned> offsets;
    std::vector<std::uint8_t> mask((n + 7) / 8, 0);
    // Offsets count from the start of the row: the count field, then every fixed column's bytes.
    // In Jet 3 an Integer and a Long give 1 + 2 + 4 = 7.
    std::size_t varStart = f.countSize;
    for (const AccessColumn& c : t.columns) {
        varStart += fixedSize(c.type);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const AccessColumn& c = t.columns[i];
        // Values missing at the end of a row are NULL.
        const AccessValue& v = i < values.size() ? values[i] : AccessValue{};
        bool present = v.has_value();
        if (c.type == AccessType::Boolean) {
            // Only a value other than "0" sets the bit, so NULL and "0" both read as false.
            present = v && *v != "0";  // a yes/no value lives in the mask alone
        } else if (isFixed(c.type)) {
            // A NULL fixed column still takes its bytes, written as zero, with its mask bit clear.
            long number = v ? std::stol(*v) : 0;
            if (c.type == AccessType::Integer) {
                append16(fixed, static_cast<unsigned>(number));
            } else if (c.type == AccessType::Long) {
                append32(fixed, static_cast<std::uint32_t>(number));
            } else {
                // The date is copied as the double's in-memory bytes.
                double date = v ? accessDate(*v) : 0.0;
                char bytes[8];
                std::memcpy(bytes, &date, 8);
                fixed.append(bytes, 8);
            }
        } else {
            // Every variable column records its start, even a NULL one, which ends up with zero
            // length because the next offset is the same.
            offsets.push_back(static_cast<unsigned>(varStart + var.size()));
            if (v) {
                var += varBytes(f, c.type, *v);
            }
        }
        if (present) {
            mask[i / 8] |= static_cast<std::uint8_t>(1 << (i % 8));
        }
    }
    std::string row;
    appendCount(row, f, static_cast<unsigned>(n));
    row += fixed;
    row += var;
    // Only tables with variable columns get this block. For example, a Jet 3 row of Long 5 and
    // Text "ab" is count 2, four bytes, 'a', 'b', end 7, offset 5, var count 1, then the mask
    // byte: 11 bytes.
    if (!offsets.empty()) {
        appendCount(row, f, static_cast<unsigned>(varStart + var.size()));  // end of the data
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
            appendCount(row, f, *it);
        }
        appendCount(row, f, static_cast<unsigned>(offsets.size()));
    }
    row.append(reinterpret_cast<const char*>(mask.data()), mask.size());
    // The Jet 3 limit is checked on the finished row, since the mask and offsets count too.
    if (!f.jet4 && row.size() > 255) {
        throw std::runtime_error("row of " + t.name + " longer than 255 bytes");
    }
    return row;
}

// Data pages of one table: rows packed from the end of each page.
std::vector<Page> dataPages(const Format& f, std::uint32_t tdefPage,
                            const std::vector<std::string>& rows) {
    std::vector<Page> pages;
    std::size_t next = 0;
    // The table of row offsets starts two bytes after the row count.
    std::size_t offsetsAt = f.rowCountAt + 2;
    // A do-while makes at least one page even with no rows, so an empty table still gets a data
    // page.
    do {
        Page p(f.pageSize, 0);
        p[0] = 0x01;
        p[1] = 0x01;
        put32(p, 4, tdefPage);
        std::size_t end = f.pageSize;
        unsigned count = 0;
        while (next < rows.size()) {
            const std::string& r = rows[next];
            std::size_t headerEnd = offsetsAt + 2 * (count + 1);
            // Testing end < r.size() first keeps the unsigned subtraction from wrapping.
            if (end < r.size() || end - r.size() < headerEnd) {
                // A row that does not fit even an empty page could never be placed, so the build
                // stops instead of looping.
                if (count == 0) {
                    throw std::runtime_error("a row longer than a page");
                }
                break;
            }
            end -= r.size();
            std::memcpy(&p[end], r.data(), r.size());
            put16(p, offsetsAt + 2 * count, static_cast<unsigned>(end));
            ++count;
            ++next;
        }
        put16(p, f.rowCountAt, count);
        // Free space is the gap between the offset table and the lowest row. A 2048-byte Jet 3
        // page holding one 11-byte row gives 2037 - 12 = 2025.
        put16(p, 2, static_cast<unsigned>(end - (offsetsAt + 2 * count)));
        pages.push_back(p);
    } while (next < rows.size());
    return pages;
}

Page tdefPage(const Format& f, const AccessTable& t, std::uint32_t usageRow) {
    Page p(f.pageSize, 0);
    p[0] = 0x02;
    p[1] = 0x01;
    if (!f.jet4) {
        p[2] = 'V';
        p[3] = 'C';
    }
    unsigned varCount = 0;
    for (const auto& c : t.columns) {
        varCount += isFixed(c.type) ? 0 : 1;
    }
    // The table block: Jet 4 has 20 more bytes before the table type.
    std::size_t shift = f.jet4 ? 20 : 0;
    // The table's row count sits at a different byte in each format.
    put32(p, f.jet4 ? 16 : 12, static_cast<std::uint32_t>(t.rows.size()));
    p[20 + shift] = 0x4E;
    put16(p, 21 + shift, static_cast<unsigned>(t.columns.size()));
    put16(p, 23 + shift, varCount);
    put16(p, 25 + shift, static_cast<unsigned>(t.columns.size()));
    put32(p, 27 + shift, 0);
    put32(p, 31 + shift, 0);
    put32(p, 35 + shift, usageRow);
    put32(p, 39 + shift, usageRow);
    // Column descriptors follow the table block, at 18 bytes each in Jet 3 and 25 in Jet 4.
    std::size_t at = 43 + shift;
    unsigned fixedOffset = 0;
    unsigned varIndex = 0;
    std::size_t extra = f.jet4 ? 4 : 0;  // Jet 4's unknown field after the type
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const AccessColumn& c = t.columns[i];
        p[at] = typeCode(c.type);
        put16(p, at + 1 + extra, static_cast<unsigned>(i));
        // A variable column gets its index among the variable columns; a fixed column gets 0.
        put16(p, at + 3 + extra, isFixed(c.type) ? 0 : varIndex);
        put16(p, at + 5 + extra, static_cast<unsigned>(i));
        put16(p, at + 7 + extra, 0x0412);
        if (!f.jet4) {
            put16(p, at + 9, 949);
        }
        std::size_t flags = f.jet4 ? 15 : 13;
        p[at + flags] = static_cast<std::uint8_t>((isFixed(c.type) ? 0x01 : 0x00) | 0x02);
        std::size_t tail = f.jet4 ? 21 : 14;
        // The running sum places fixed columns in order: Integer, Long and DateTime get 0, 2 and
        // 6, and a Boolean adds nothing.
        put16(p, at + tail, isFixed(c.type) ? fixedOffset : 0);
        unsigned textSize = f.jet4 ? 510 : 255;
        // Text gets the largest length (255 bytes, or 510 bytes of UCS-2 in Jet 4); other types
        // their fixed size, 0 for Memo and Boolean.
        put16(p, at + tail + 2, c.type == AccessType::Text ? textSize : fixedSize(c.type));
        fixedOffset += fixedSize(c.type);
        varIndex += isFixed(c.type) ? 0 : 1;
        at += f.jet4 ? 25 : 18;
    }
    // The names follow all descriptors, each after its length (two bytes in Jet 4, one in Jet 3).
    for (const auto& c : t.columns) {
        std::string name = f.jet4 ? ucs2(c.name) : c.name;
        if (f.jet4) {
            put16(p, at, static_cast<unsigned>(name.size()));
            at += 2;
        } else {
            p[at++] = static_cast<std::uint8_t>(name.size());
        }
        std::memcpy(&p[at], name.data(), name.size());
        at += name.size();
    }
    // The length of the definition, counted from byte 8, is stored at byte 8.
    put32(p, 8, static_cast<std::uint32_t>(at - 8));
    return p;
}

}  // namespace

void writeAccessFile(const std::filesystem::path& file, const std::vector<AccessTable>& tables,
                     AccessFormat format) {
    const Format& f = format == AccessFormat::Jet4 ? kJet4 : kJet3;
    // Page 0 header, page 1 the usage maps (one row per table), page 2 the catalog's
    // definition, then per table its definition and its data pages; the catalog's data last.
    AccessTable catalog{"MSysObjects",
                        {{"Id", AccessType::Long},
                         {"ParentId", AccessType::Long},
                         {"Name", AccessType::Text},
                         {"Type", AccessType::Integer},
                         {"Flags", AccessType::Long},
                         {"LvProp", AccessType::Memo}},
                        {}};
    // Pages 1 and 2 are placeholders, filled in once every page number is known.
    std::vector<Page> pages{headerPage(f), Page(f.pageSize, 0), Page(f.pageSize, 0)};
    // Index 0 holds the catalog's pages and index i + 1 those of table i, which is also the order
    // of the usage-map rows.
    std::vector<std::vector<std::uint32_t>> owned;  // data pages per table (catalog first)
    owned.emplace_back();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // The definition page's number is its index, since it is pushed next.
        auto tdef = static_cast<std::uint32_t>(pages.size());
        catalog.rows.push_back({std::to_string(tdef), std::to_string(0x0F000001), tables[i].name,
                                "1", "0", std::nullopt});
        std::vector<std::string> rows;
        for (const auto& r : tables[i].rows) {
            rows.push_back(encodeRow(f, tables[i], r));
        }
        // (1 << 8) | (i + 1) puts page 1, where the usage maps live, above row i + 1 in the low
        // byte; the catalog uses row 0.
        pages.push_back(tdefPage(f, tables[i], (1u << 8) | static_cast<std::uint32_t>(i + 1)));
        owned.emplace_back();
        for (Page& d : dataPages(f, tdef, rows)) {
            owned.back().push_back(static_cast<std::uint32_t>(pages.size()));
            pages.push_back(d);
        }
    }
    std::vector<std::string> catalogRows;
    for (const auto& r : catalog.rows) {
        catalogRows.push_back(encodeRow(f, catalog, r));
    }
    // The catalog's data pages point back to definition page 2.
    for (Page& d : dataPages(f, 2, catalogRows)) {
        owned.front().push_back(static_cast<std::uint32_t>(pages.size()));
        pages.push_back(d);
    }
    // Built only now, because the catalog's row count is known once every table has added its row.
    pages[2] = tdefPage(f, catalog, (1u << 8) | 0u);

    // Usage maps: type 0, starting at page 0, one bit per page.
    std::vector<std::string> maps;
    for (const auto& list : owned) {
        std::string map(1, '\0');
        append32(map, 0);
        // 64 bytes give one bit each to pages 0 to 511; page 10 sets bit 2 of byte 1.
        std::string bits(64, '\0');
        for (std::uint32_t pg : list) {
            bits[pg / 8] = static_cast<char>(bits[pg / 8] | (1 << (pg % 8)));
        }
        maps.push_back(map + bits);
    }
    // The maps are packed like table rows into one page, which becomes page 1; only the first page
    // is taken.
    pages[1] = dataPages(f, 0, maps).at(0);

    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const Page& p : pages) {
        out.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
    }
    // Checked once after every write, since a failed write leaves the stream failed.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// The current layout as the Windows programs' Access file keeps it: every table and column of
// the schema, a few rows each.
std::vector<AccessTable> currentLayoutTables(bool withNotices, AccessFormat format) {
    // Access 97 files keep the code page's bytes, Access 2000 files Unicode (given as UTF-8).
    auto text = [format](const std::string& utf8) {
        // Jet 3 receives the code page's bytes from CodePage::toWire, and Jet 4 keeps UTF-8 for
        // ucs2 to convert later.
        return format == AccessFormat::Jet3 ? CodePage::toWire(utf8) : utf8;
    };
    std::vector<AccessTable> tables;
    for (const db::TableDef& def : db::schema::tables()) {
        if (def.name == "Notice" && !withNotices) {
            continue;
        }
        AccessTable t{std::string(def.name), {}, {}};
        for (const db::ColumnDef& c : def.columns) {
            // Schema types other than those listed become Text.
            AccessType type = AccessType::Text;
            switch (c.type) {
                case db::ColumnType::LongText:
                    type = AccessType::Memo;
                    break;
                case db::ColumnType::Long:
                case db::ColumnType::AutoKey:
                    type = AccessType::Long;
                    break;
                case db::ColumnType::Boolean:
                    type = AccessType::Boolean;
                    break;
                case db::ColumnType::Date:
                    type = AccessType::DateTime;
                    break;
                default:
                    break;
            }
            t.columns.push_back({std::string(c.name), type});
        }
        // Row r fills each column by name or type. For r = 2, a date is NULL, a yes/no is "0", a
        // number is "20", and other texts are the column's first two letters followed by "2".
        for (int r = 1; r <= 3; ++r) {
            std::vector<AccessValue> row;
            for (const db::ColumnDef& c : def.columns) {
                std::string name(c.name);
                if (name == "ServerID") {
                    row.push_back("veltrasoft");
                } else if (name == "SiteID") {
                    row.push_back("ambrel");
                } else if (c.type == db::ColumnType::Date) {
                    row.push_back(r == 2 ? AccessValue{}
                                         : AccessValue{"2003-0" + std::to_string(r) + "-15"});
                } else if (c.type == db::ColumnType::Boolean) {
                    row.push_back(r % 2 == 1 ? "1" : "0");
                } else if (c.type == db::ColumnType::Long || c.type == db::ColumnType::AutoKey) {
                    row.push_back(std::to_string(r * 10));
                } else if (name == "UserName" || name == "GroupName" || name == "ServerName") {
                    // Name columns get non-ASCII text in the chosen format's encoding.
                    row.push_back(text("이름") + std::to_string(r));
                } else {
                    row.push_back(name.substr(0, 2) + std::to_string(r));
                }
            }
            t.rows.push_back(row);
        }
        tables.push_back(t);
    }
    return tables;
}

}  // namespace orvane::test
