/*
 * Turns each alarm command into its bar-separated wire text and reads that text back. text()
 * writes a leading bar, then each head field followed by a bar, then each pair's title and when
 * through withPairs. parse() reads the same fields in the same order through a FieldReader, takes
 * the pair count from where that command keeps it, and leaves the pairs to readPairs.
 */
#include "AlarmCommands.h"

#include "common/CFieldTokenizer.h"

namespace orvane::alarm {
namespace {

// Each field is closed by its own bar, so after the leading bar the result reads |a|b|c|.
void appendField(std::string& out, std::string_view field) {
    out.append(field).push_back('|');
}

std::string withPairs(std::string head, const std::vector<AlarmPair>& pairs) {
    for (const AlarmPair& p : pairs) {
        appendField(head, p.title);
        appendField(head, p.when);
    }
    return head;
}

// A missing field reads as an empty string, so a short text leaves the later members empty instead
// of failing.
std::string field(FieldReader& fields) {
    return std::string(fields.next().value_or(std::string_view{}));
}

// Stops at the first pair whose when is missing, so only whole pairs are kept: a k of 3 over a
// text with two pairs gives two, and a k of 0 or less gives none.
std::vector<AlarmPair> readPairs(FieldReader& fields, long long k) {
    std::vector<AlarmPair> pairs;
    for (long long i = 0; i < k; ++i) {
        auto title = fields.next();
        auto when = fields.next();
        if (!when) {
            break;
        }
        pairs.push_back({std::string(*title), std::string(*when)});
    }
    return pairs;
}

}  // namespace

std::string MailCommand::text() const {
    // The count comes from pairs.size(), so it always matches the pairs that follow; two pairs for
    // user A give |2|A|mail|t1|d1|t2|d2|.
    std::string head = "|" + std::to_string(pairs.size()) + "|";
    appendField(head, userName);
    appendField(head, email);
    return withPairs(std::move(head), pairs);
}

MailCommand MailCommand::parse(std::string_view wireText) {
    FieldReader fields(wireText);
    // An absent count becomes 0, which leaves pairs empty.
    long long k = fields.nextCount().value_or(0);
    MailCommand c;
    c.userName = field(fields);
    c.email = field(fields);
    c.pairs = readPairs(fields, k);
    return c;
}

std::string SmsCommand::text() const {
    std::string head = "|" + std::to_string(pairs.size()) + "|";
    appendField(head, userId);
    appendField(head, userName);
    appendField(head, hpBp);
    return withPairs(std::move(head), pairs);
}

SmsCommand SmsCommand::parse(std::string_view wireText) {
    FieldReader fields(wireText);
    long long k = fields.nextCount().value_or(0);
    SmsCommand c;
    c.userId = field(fields);
    c.userName = field(fields);
    c.hpBp = field(fields);
    c.pairs = readPairs(fields, k);
    return c;
}

std::string MemoCommand::text() const {
    // The memo puts the user ID before the count, so parse() reads userId first and only then the
    // count.
    std::string head = "|";
    appendField(head, userId);
    appendField(head, std::to_string(pairs.size()));
    return withPairs(std::move(head), pairs);
}

MemoCommand MemoCommand::parse(std::string_view wireText) {
    FieldReader fields(wireText);
    MemoCommand c;
    c.userId = field(fields);
    long long k = fields.nextCount().value_or(0);
    c.pairs = readPairs(fields, k);
    return c;
}

}  // namespace orvane::alarm
