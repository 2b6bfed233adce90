/*
 * Field checks shared by every path that registers a server. Each one returns the first problem as
 * a FormProblem with its field and a Korean message, or nothing. Lengths come from
 * CodePage::wireLength and are compared with the header's limits. checkServerRecord chains the
 * checks and stops at the first that fails. The masking pair lets a read show the resident
 * registration number partly hidden and lets a later write recognise that form and pass it.
 */
#include "ServerRules.h"

#include <algorithm>

#include "common/CodePage.h"

namespace orvane::hosting::rules {

namespace {

bool forbiddenInKey(char c) {
    // The cast to unsigned char comes first because, where char is signed, bytes of multi-byte
    // characters would be negative and would otherwise count as control bytes.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || c == '|' || c == '/';
}

std::string keyName(FormField field) {
    // Every field other than SiteID is named as the server ID.
    return field == FormField::SiteID ? "사이트 ID" : "서버 ID";
}

FormProblem problem(FormField field, std::string message) {
    return FormProblem{field, std::move(message)};
}

}  // namespace

bool validKey(std::string_view key) {
    std::size_t bytes = CodePage::wireLength(key);
    return bytes >= 1 && bytes <= kKeyLimit && std::none_of(key.begin(), key.end(), forbiddenInKey);
}

std::optional<FormProblem> checkKey(FormField field, std::string_view key) {
    std::size_t bytes = CodePage::wireLength(key);
    const std::string name = keyName(field);
    // Length is checked before characters, so an empty or over-long key is reported for its length
    // whatever it contains.
    if (bytes == 0 || bytes > kKeyLimit) {
        return problem(field, name + "가" + " 비었거나 길이를 초과하였습니다.\n" + name +
                                  "는 영문 20자, 한글 10자를 초과할수 없습니다.");
    }
    if (std::any_of(key.begin(), key.end(), forbiddenInKey)) {
        return problem(field, name + "에는 '|', '/'와 제어 문자를 쓸 수 없습니다.");
    }
    return std::nullopt;
}

std::optional<FormProblem> checkServerName(std::string_view name) {
    std::size_t bytes = CodePage::wireLength(name);
    if (bytes == 0 || bytes > kServerNameLimit) {
        return problem(FormField::ServerName,
                       "서버명이 비었거나 길이를 초과하였습니다.\n서버명은 20자를 초과할수 "
                       "없습니다.");
    }
    return std::nullopt;
}

std::optional<FormProblem> checkUserCount(int users) {
    if (users < 0 || users > kUserCountLimit) {
        return problem(FormField::UserCount,
                       "사용자수가 올바르지 않습니다.\n사용자수는 99999를 초과할수 없습니다.");
    }
    return std::nullopt;
}

std::optional<FormProblem> checkInumber(std::string_view inumber) {
    std::size_t bytes = CodePage::wireLength(inumber);
    // A masked value returns here before any length check, so any text holding a '*' passes, and
    // an empty one passes as not given.
    if (bytes == 0 || isMaskedInumber(inumber)) {
        return std::nullopt;
    }
    if (bytes > kInumberLength) {
        return problem(FormField::Inumber,
                       "주민등록번호가 올바르지 않습니다.\n주민등록번호는 13자를 초과할수 "
                       "없습니다.");
    }
    if (bytes < kInumberLength) {
        return problem(FormField::Inumber,
                       "주민등록번호가 올바르지 않습니다.\n주민등록번호는 13자입니다.");
    }
    return std::nullopt;
}

std::optional<FormProblem> checkEmail(std::string_view email) {
    if (email.empty()) {
        return std::nullopt;
    }
    if (CodePage::wireLength(email) > kEmailLimit) {
        return problem(FormField::Email,
                       "이메일 주소가 올바르지 않습니다.\n이메일 주소는 40자를 초과할수 없습니다.");
    }
    if (email.find('@') == std::string_view::npos) {
        return problem(FormField::Email, "이메일 주소가 올바르지 않습니다.");
    }
    return std::nullopt;
}

std::optional<FormProblem> checkTelephone(std::string_view telephone) {
    if (CodePage::wireLength(telephone) > kTelephoneLimit) {
        return problem(FormField::Telephone,
                       "전화번호가 올바르지 않습니다.\n전화번호는 20자를 초과할수 없습니다.");
    }
    return std::nullopt;
}

std::optional<FormProblem> checkServerRecord(const ServerRecord& r) {
    std::optional<FormProblem> p;
    // Each assignment stores a check's result, and the || stops at the first engaged optional,
    // which p then carries out.
    if ((p = checkKey(FormField::SiteID, r.siteID)) ||
        (p = checkKey(FormField::ServerID, r.serverID)) || (p = checkServerName(r.serverName)) ||
        (p = checkUserCount(r.userCount)) || (p = checkInumber(r.inumber)) ||
        (p = checkEmail(r.email)) || (p = checkTelephone(r.telephone))) {
        return p;
    }
    return std::nullopt;
}

std::string alreadyRegistered(const std::string& siteID, const std::string& serverID) {
    return "이미 등록된 서버입니다: 사이트 ID " + siteID + ", 서버 ID " + serverID;
}

std::string portInUse(int port) {
    return "포트 " + std::to_string(port) + "은(는) 이 컴퓨터의 다른 서버가 사용하고 있습니다.";
}

std::string maskInumber(std::string_view inumber) {
    constexpr std::size_t kShown = 6;
    if (inumber.empty()) {
        return {};
    }
    // Example: 8001011234567 keeps 800101 and gets seven '*', giving 800101*******. A 4-byte 1234
    // gets nine, so every non-empty result is 13 characters long.
    std::string masked(inumber.substr(0, std::min(kShown, inumber.size())));
    masked.append(kInumberLength > masked.size() ? kInumberLength - masked.size() : 0, '*');
    return masked;
}

bool isMaskedInumber(std::string_view inumber) {
    // A '*' anywhere in the text counts.
    return inumber.find('*') != std::string_view::npos;
}

}  // namespace orvane::hosting::rules
