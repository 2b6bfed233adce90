/*
 * Carries out the three passes a record set's exchange() makes over its columns. In Describe, slot
 * appends each column's name and type and returns no slot, so members are left untouched. In Load
 * and Store it hands out the next element of the value vector. The member calls must therefore
 * come in the same order and number on every pass as when the columns were described. Load
 * converts a stored value to the member's type; Store writes the member as an integer, a text or
 * NULL.
 */
#include "FieldExchange.h"

#include <charconv>
#include <string>

namespace orvane::db {
namespace {

// A text is read as a leading decimal number. Text that is not a number, and NULL, give 0, e.g.
// "42" gives 42 and "abc" gives 0.
std::int64_t asInteger(const DbValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return *i;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        std::int64_t n = 0;
        std::from_chars(s->data(), s->data() + s->size(), n);
        return n;
    }
    return 0;
}

std::string asText(const DbValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        return *s;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return std::to_string(*i);
    }
    return {};
}

}  // namespace

DbValue* FieldExchange::slot(std::string_view column, ColumnType type) {
    if (mode_ == Mode::Describe) {
        columns_->push_back({column, type});
        return nullptr;
    }
    // index_ advances by one for each member call, so the Nth call reads or writes values_[N-1].
    // The vector must hold at least as many values as there are calls.
    return &(*values_)[index_++];
}

void FieldExchange::text(std::string_view column, std::string& member) {
    if (DbValue* v = slot(column, ColumnType::Text)) {
        if (mode_ == Mode::Load) {
            member = asText(*v);
        } else {
            *v = member;
        }
    }
}

void FieldExchange::longText(std::string_view column, std::string& member) {
    if (DbValue* v = slot(column, ColumnType::LongText)) {
        if (mode_ == Mode::Load) {
            member = asText(*v);
        } else {
            *v = member;
        }
    }
}

void FieldExchange::integer(std::string_view column, int& member) {
    if (DbValue* v = slot(column, ColumnType::Long)) {
        if (mode_ == Mode::Load) {
            member = static_cast<int>(asInteger(*v));
        } else {
            *v = static_cast<std::int64_t>(member);
        }
    }
}

void FieldExchange::autoKey(std::string_view column, int& member) {
    if (DbValue* v = slot(column, ColumnType::AutoKey)) {
        if (mode_ == Mode::Load) {
            member = static_cast<int>(asInteger(*v));
        } else {
            *v = static_cast<std::int64_t>(member);
        }
    }
}

void FieldExchange::boolean(std::string_view column, bool& member) {
    if (DbValue* v = slot(column, ColumnType::Boolean)) {
        if (mode_ == Mode::Load) {
            // Any non-zero integer loads as true; a store always writes 1 or 0.
            member = asInteger(*v) != 0;
        } else {
            *v = static_cast<std::int64_t>(member ? 1 : 0);
        }
    }
}

void FieldExchange::date(std::string_view column, DbDate& member) {
    // On load, a stored date that fromIso rejects becomes an empty date instead of failing. On
    // store, an empty date is written as NULL rather than empty text, so it round-trips as NULL.
    if (DbValue* v = slot(column, ColumnType::Date)) {
        if (mode_ == Mode::Load) {
            member = DbDate::fromIso(asText(*v)).value_or(DbDate{});
        } else if (member.empty()) {
            *v = std::monostate{};
        } else {
            *v = member.toIso();
        }
    }
}

}  // namespace orvane::db
