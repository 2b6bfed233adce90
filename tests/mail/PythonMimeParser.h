#pragma once
// Parses a message with Python's email package (tests/mail/mime_parts.py) and returns what a
// real MIME reader recovers: the root type and every leaf part's decoded bytes. Test thread.

#include <filesystem>
#include <string>
#include <vector>

namespace ketmail::test {

struct ParsedPart {
    std::string contentType;
    std::string charset;
    std::string fileName;
    std::string transferEncoding;
    std::string bytes;
};

struct ParsedMessage {
    bool ok = false;
    std::string rootType;
    std::vector<ParsedPart> parts;
};

class PythonMimeParser {
  public:
    // unstuff: remove the SMTP dot-stuffing first (for composed text that never crossed SMTP).
    static ParsedMessage parse(const std::string& message, bool unstuff);
    static ParsedMessage parseFile(const std::filesystem::path& file, bool unstuff);
};

}  // namespace ketmail::test
