/*
 * Checks the dialogs' input, measuring every length in bytes of the wire code page through
 * CodePage::wireLength. checkAdd, checkModifyMember and checkModifyDepartment each return the
 * first rule broken, with its message and, in the add dialog, the field to empty. checkLimits
 * separately reports the first field over its transfer limit.
 */
#include "InputCheck.h"

#include "common/CodePage.h"
#include "manager/editor/ManagerTexts.h"

namespace orvane::manager {

namespace {

// A character outside ASCII may count as more than one byte here.
std::size_t bytes(std::string_view text) {
    return CodePage::wireLength(text);
}

// Empty text counts as digits only. An empty ID is already refused by its length check before this
// is reached.
bool digitsOnly(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool validEmail(std::string_view email, bool required) {
    // Length is checked first, so a too-long address fails even where the e-mail is optional.
    // Otherwise a non-empty address only needs an '@'.
    if (bytes(email) > 100) {
        return false;
    }
    if (email.empty()) {
        return !required;
    }
    return email.find('@') != std::string_view::npos;
}

// The checks the two dialogs share after the ID.
std::optional<Refusal> checkPassword(const MemberInput& input, bool clear) {
    // The match is checked before the length, so two equal empty passwords pass it and then fail
    // with k112.
    if (input.password != input.passwordCheck) {
        return Refusal{texts::k111PasswordMismatch};
    }
    std::size_t length = bytes(input.password);
    if (length < 1 || length > 8) {
        return Refusal{texts::k112Password, clear ? InputField::Password : InputField::None};
    }
    return std::nullopt;
}

}  // namespace

bool isLettersAndDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        // Only ASCII ranges count, so any byte of a non-ASCII character fails.
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) {
            return false;
        }
    }
    return true;
}

std::optional<Refusal> checkAdd(const MemberInput& input, bool departmentMode) {
    std::size_t name = bytes(input.name);
    if (name < 1 || name > 20) {
        return Refusal{texts::k109Name, InputField::Name};
    }
    // In department mode only the name is checked.
    if (departmentMode) {
        return std::nullopt;
    }
    std::size_t id = bytes(input.userID);
    // An all-digit ID is refused with the length message: "1234" fails here, while "ab12" goes on
    // to the character check.
    if (id < 1 || id > 8 || digitsOnly(input.userID)) {
        return Refusal{texts::k110Id, InputField::UserID};
    }
    if (!isLettersAndDigits(input.userID)) {
        return Refusal{texts::k197IdLetters, InputField::UserID};
    }
    if (auto refusal = checkPassword(input, true)) {
        return refusal;
    }
    if (!validEmail(input.email, true)) {
        return Refusal{texts::k113Email, InputField::Email};
    }
    return std::nullopt;
}

std::optional<Refusal> checkModifyMember(const MemberInput& input) {
    std::size_t name = bytes(input.name);
    if (name < 1 || name > 20) {
        // The modify refusals empty no field.
        return Refusal{texts::k109Name};
    }
    if (auto refusal = checkPassword(input, false)) {
        return refusal;
    }
    if (!validEmail(input.email, false)) {
        return Refusal{texts::k113Email};
    }
    return std::nullopt;
}

std::optional<Refusal> checkModifyDepartment(std::string_view name) {
    std::size_t length = bytes(name);
    // A department's name may take up to 100 bytes here, while the add dialog's name check allows
    // 20.
    if (length < 1 || length > 100) {
        return Refusal{texts::k134DepartmentName};
    }
    return std::nullopt;
}

std::optional<LimitExceeded> checkLimits(const MemberInput& input, const Limits& limits,
                                         bool nameOnly) {
    auto over = [](std::string_view text, int limit) {
        return bytes(text) > static_cast<std::size_t>(limit);
    };
    if (over(input.name, limits.name)) {
        return LimitExceeded{InputField::Name, limits.name};
    }
    // With nameOnly, the other fields are not checked at all.
    if (nameOnly) {
        return std::nullopt;
    }
    // The table's order is the order of reporting: when both the ID and the e-mail are too long,
    // UserID is reported.
    const std::pair<const std::string*, std::pair<InputField, int>> fields[] = {
        {&input.userID, {InputField::UserID, limits.userID}},
        {&input.password, {InputField::Password, limits.password}},
        {&input.passwordCheck, {InputField::PasswordCheck, limits.passwordCheck}},
        {&input.email, {InputField::Email, limits.email}},
        {&input.mobile, {InputField::Mobile, limits.mobile}},
    };
    for (const auto& [text, field] : fields) {
        if (over(*text, field.second)) {
            return LimitExceeded{field.first, field.second};
        }
    }
    return std::nullopt;
}

}  // namespace orvane::manager
