#include "AccessFile.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace orvane::test {
namespace {

constexpr std::size_t kPage = 2048;
using Page = std::array<std::uint8_t, kPage>;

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

// The header page's settings block is scrambled with RC4 under a fixed key.
void rc4(const std::uint8_t* key, std::size_t keyLen, std::uint8_t* data, std::size_t len) {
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

Page headerPage() {
    Page p{};
    p[1] = 0x01;
    std::memcpy(&p[4], "Standard Jet DB", 15);
    put32(p, 0x14, 0);       // Jet 3
    put16(p, 0x3A, 0x0412);  // Korean sort order
    put16(p, 0x3C, 949);     // code page
    put32(p, 0x3E, 0);       // no page encryption
    const std::uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    rc4(key, 4, &p[0x18], 126);
    return p;
}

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
    int y = std::stoi(iso.substr(0, 4)), m = std::stoi(iso.substr(5, 2)),
        d = std::stoi(iso.substr(8, 2));
    using namespace std::chrono;
    sys_days day = year_month_day{year{y}, month{static_cast<unsigned>(m)},
                                  std::chrono::day{static_cast<unsigned>(d)}};
    sys_days epoch = year_month_day{year{1899}, December, std::chrono::day{30}};
    return static_cast<double>((day - epoch).count());
}

std::string encodeRow(const AccessTable& t, const std::vector<AccessValue>& values) {
    std::size_t n = t.columns.size();
    std::string fixed;
    std::string var;
    std::vector<std::uint8_t> mask((n + 7) / 8, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const AccessColumn& c = t.columns[i];
        const AccessValue& v = i < values.size() ? values[i] : AccessValue{};
        bool present = v.has_value();
        if (c.type == AccessType::Boolean) {
            present = v && *v != "0";  // a yes/no value lives in the mask alone
        } else if (isFixed(c.type)) {
            long number = v ? std::stol(*v) : 0;
            if (c.type == AccessType::Integer) {
                append16(fixed, static_cast<unsigned>(number));
            } else if (c.type == AccessType::Long) {
                append32(fixed, static_cast<std::uint32_t>(number));
            } else {
                double date = v ? accessDate(*v) : 0.0;
                char bytes[8];
                std::memcpy(bytes, &date, 8);
                fixed.append(bytes, 8);
            }
        } else {
            if (v) {
                std::string data = *v;
                if (c.type == AccessType::Memo) {
                    std::string header;
                    append32(header, static_cast<std::uint32_t>(data.size()) | 0x80000000u);
                    header.append(8, '\0');
                    data = header + data;
                }
                var += data;
            }
        }
        if (present) {
            mask[i / 8] |= static_cast<std::uint8_t>(1 << (i % 8));
        }
    }
    // Offsets from the row's start: num_cols byte, fixed part, then the variable part.
    std::size_t varStart = 1 + fixed.size();
    std::string row(1, static_cast<char>(n));
    row += fixed;
    row += var;
    std::vector<unsigned> offsets;
    std::size_t pos = varStart;
    for (std::size_t i = 0; i < n; ++i) {
        if (isFixed(t.columns[i].type)) {
            continue;
        }
        const AccessValue& v = i < values.size() ? values[i] : AccessValue{};
        offsets.push_back(static_cast<unsigned>(pos));
        if (v) {
            pos += v->size() + (t.columns[i].type == AccessType::Memo ? 12 : 0);
        }
    }
    unsigned eod = static_cast<unsigned>(pos);
    if (!offsets.empty()) {
        row += static_cast<char>(eod);
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
            row += static_cast<char>(*it);
        }
        row += static_cast<char>(offsets.size());
    }
    row.append(reinterpret_cast<const char*>(mask.data()), mask.size());
    if (row.size() > 255) {
        throw std::runtime_error("row of " + t.name + " longer than 255 bytes");
    }
    return row;
}

// Data pages of one table: rows packed from the end of each page.
std::vector<Page> dataPages(std::uint32_t tdefPage, const std::vector<std::string>& rows,
                            std::uint8_t kind = 0x01) {
    std::vector<Page> pages;
    std::size_t next = 0;
    do {
        Page p{};
        p[0] = kind;
        p[1] = 0x01;
        put32(p, 4, tdefPage);
        std::size_t end = kPage;
        unsigned count = 0;
        while (next < rows.size()) {
            const std::string& r = rows[next];
            std::size_t headerEnd = 10 + 2 * (count + 1);
            if (end < r.size() || end - r.size() < headerEnd) {
                break;
            }
            end -= r.size();
            std::memcpy(&p[end], r.data(), r.size());
            put16(p, 10 + 2 * count, static_cast<unsigned>(end));
            ++count;
            ++next;
        }
        put16(p, 8, count);
        put16(p, 2, static_cast<unsigned>(end - (10 + 2 * count)));
        pages.push_back(p);
    } while (next < rows.size());
    return pages;
}

Page tdefPage(const AccessTable& t, std::uint32_t usageRow) {
    Page p{};
    p[0] = 0x02;
    p[1] = 0x01;
    p[2] = 'V';
    p[3] = 'C';
    unsigned varCount = 0;
    for (const auto& c : t.columns) {
        varCount += isFixed(c.type) ? 0 : 1;
    }
    put32(p, 12, static_cast<std::uint32_t>(t.rows.size()));
    p[20] = 0x4E;
    put16(p, 21, static_cast<unsigned>(t.columns.size()));
    put16(p, 23, varCount);
    put16(p, 25, static_cast<unsigned>(t.columns.size()));
    put32(p, 27, 0);
    put32(p, 31, 0);
    put32(p, 35, usageRow);
    put32(p, 39, usageRow);
    std::size_t at = 43;
    unsigned fixedOffset = 0;
    unsigned varIndex = 0;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const AccessColumn& c = t.columns[i];
        p[at] = typeCode(c.type);
        put16(p, at + 1, static_cast<unsigned>(i));
        put16(p, at + 3, isFixed(c.type) ? 0 : varIndex);
        put16(p, at + 5, static_cast<unsigned>(i));
        put16(p, at + 7, 0x0412);
        put16(p, at + 9, 949);
        p[at + 13] = static_cast<std::uint8_t>((isFixed(c.type) ? 0x01 : 0x00) | 0x02);
        put16(p, at + 14, isFixed(c.type) ? fixedOffset : 0);
        put16(p, at + 16, c.type == AccessType::Text ? 255 : fixedSize(c.type));
        fixedOffset += fixedSize(c.type);
        varIndex += isFixed(c.type) ? 0 : 1;
        at += 18;
    }
    for (const auto& c : t.columns) {
        p[at++] = static_cast<std::uint8_t>(c.name.size());
        std::memcpy(&p[at], c.name.data(), c.name.size());
        at += c.name.size();
    }
    put32(p, 8, static_cast<std::uint32_t>(at - 8));
    return p;
}

}  // namespace

void writeAccessFile(const std::filesystem::path& file, const std::vector<AccessTable>& tables) {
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
    std::vector<Page> pages{headerPage(), Page{}, Page{}};
    std::vector<std::vector<std::uint32_t>> owned;  // data pages per table (catalog first)
    owned.emplace_back();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        auto tdef = static_cast<std::uint32_t>(pages.size());
        catalog.rows.push_back({std::to_string(tdef), std::to_string(0x0F000001), tables[i].name,
                                "1", "0", std::nullopt});
        std::vector<std::string> rows;
        for (const auto& r : tables[i].rows) {
            rows.push_back(encodeRow(tables[i], r));
        }
        pages.push_back(tdefPage(tables[i], (1u << 8) | static_cast<std::uint32_t>(i + 1)));
        owned.emplace_back();
        for (Page& d : dataPages(tdef, rows)) {
            owned.back().push_back(static_cast<std::uint32_t>(pages.size()));
            pages.push_back(d);
        }
    }
    std::vector<std::string> catalogRows;
    for (const auto& r : catalog.rows) {
        catalogRows.push_back(encodeRow(catalog, r));
    }
    for (Page& d : dataPages(2, catalogRows)) {
        owned.front().push_back(static_cast<std::uint32_t>(pages.size()));
        pages.push_back(d);
    }
    pages[2] = tdefPage(catalog, (1u << 8) | 0u);
    put32(pages[2], 12, static_cast<std::uint32_t>(catalog.rows.size()));

    // Usage maps: type 0, starting at page 0, one bit per page.
    std::vector<std::string> maps;
    for (const auto& list : owned) {
        std::string map(1, '\0');
        append32(map, 0);
        std::string bits(64, '\0');
        for (std::uint32_t pg : list) {
            bits[pg / 8] = static_cast<char>(bits[pg / 8] | (1 << (pg % 8)));
        }
        maps.push_back(map + bits);
    }
    pages[1] = dataPages(0, maps).at(0);

    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const Page& p : pages) {
        out.write(reinterpret_cast<const char*>(p.data()), kPage);
    }
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace orvane::test
