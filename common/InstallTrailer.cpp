/*
 * Reads and writes a block of kSize bytes at the end of a file holding five fields: server name,
 * address, port, user ID and password, in the wire code page. block() writes "|", then each
 * converted field followed by "|", padded with zero bytes to kSize; parse() reads five fields back
 * with FieldReader and converts each to UTF-8; fits() tells beforehand whether block() holds
 * everything.
 */
#include "InstallTrailer.h"

#include <array>
#include <fstream>

#include "common/CFieldTokenizer.h"
#include "common/CodePage.h"

namespace orvane {
namespace {

bool hasControl(std::string_view text) {
    for (unsigned char c : text) {
        // Bytes below 0x20 and DEL count as control bytes.
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<InstallTrailer> InstallTrailer::parse(std::string_view block) {
    if (block.empty()) {
        return std::nullopt;
    }
    FieldReader reader(block);
    std::array<std::string, 5> fields;
    for (std::string& field : fields) {
        std::optional<std::string_view> wire = reader.next();
        // A zero byte ends the written text: what follows it is padding, not a field.
        if (!wire || wire->empty() || wire->find('\0') != std::string_view::npos ||
            hasControl(*wire)) {
            return std::nullopt;
        }
        field = CodePage::toUtf8(*wire);
    }
    return InstallTrailer{fields[0], fields[1], fields[2], fields[3], fields[4]};
}

std::optional<InstallTrailer> InstallTrailer::readFrom(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file shorter than kSize fails this seek.
    if (!in || !in.seekg(-static_cast<std::streamoff>(kSize), std::ios::end)) {
        return std::nullopt;
    }
    std::string block(kSize, '\0');
    if (!in.read(block.data(), static_cast<std::streamsize>(kSize))) {
        return std::nullopt;
    }
    return parse(block);
}

bool InstallTrailer::fits() const {
    // The 1 is the leading "|"; each field adds its wire length and its closing "|": five fields
    // of 10 wire bytes need 1 + 5 * 11 = 56.
    std::size_t length = 1;
    for (const std::string* field : {&serverName, &ipAddress, &port, &userID, &password}) {
        if (field->find('|') != std::string::npos || hasControl(*field)) {
            return false;
        }
        length += CodePage::wireLength(*field) + 1;
    }
    return length <= kSize;
}

std::string InstallTrailer::block() const {
    std::string text = "|";
    for (const std::string* field : {&serverName, &ipAddress, &port, &userID, &password}) {
        text += CodePage::toWire(*field) + "|";
    }
    // Pads with zero bytes; a longer text would be cut at kSize, which fits() rules out.
    text.resize(kSize, '\0');
    return text;
}

}  // namespace orvane
