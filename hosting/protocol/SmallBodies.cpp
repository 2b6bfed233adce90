/*
 * Builds and reads the small result, condition and notice bodies, converting texts between UTF-8
 * and the wire code page.
 */
#include "SmallBodies.h"

#include "common/CodePage.h"
#include "hosting/protocol/WireField.h"

namespace orvane::hosting {

std::string encodeResult(std::uint8_t command, std::uint8_t result) {
    return {static_cast<char>(command), static_cast<char>(result)};
}

std::string encodeCondition(std::string_view utf8) {
    std::string text = CodePage::toWire(utf8);
    // The count includes the terminator appended below. A 5-byte wire text gives n = 6 and a
    // 14-byte body. The count takes at most 7 of the 8 bytes, so a NUL follows it.
    std::size_t n = text.size() + 1;
    std::string b(8, '\0');
    wire::putNumber(b, 0, 7, static_cast<long long>(n));
    b += text;
    b += '\0';
    return b;
}

std::string conditionText(std::string_view body) {
    // bytesAt stops at the first NUL, so the terminator is not part of the text.
    return CodePage::toUtf8(wire::bytesAt(body, 8, body.size() - 8));
}

std::string encodeNotice(std::string_view utf8) {
    std::string b(kNoticeSize, '\0');
    wire::putText(b, 0, kNoticeSize, utf8);
    return b;
}

std::string_view noticeWireText(std::string_view body) {
    return wire::bytesAt(body, 0, body.size());
}

}  // namespace orvane::hosting
