#pragma once
// Conversion between the UTF-8 used inside every program and the code page of the wire
// (CP949 by default). Both directions go through iconv; bytes that do not convert become '?'
// so that a stray byte never loses the rest of a text.
//
// Thread-safe: each thread keeps its own iconv descriptors.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

class CodePage {
  public:
    // The code page the wire uses. Set once at start-up, before other threads run.
    static void setWireName(std::string name);
    static const std::string& wireName();

    // UTF-8 text -> code-page bytes.
    static std::string toWire(std::string_view utf8);
    // Code-page bytes -> UTF-8 text.
    static std::string toUtf8(std::string_view wire);
    // The same, adding to `replaced` the number of bytes that were not valid in the code page
    // (each became '?').
    static std::string toUtf8(std::string_view wire, std::size_t& replaced);

    // Number of code-page bytes the UTF-8 text takes on the wire.
    static std::size_t wireLength(std::string_view utf8);

    // The longest prefix of code-page bytes of at most maxBytes that does not split a
    // double-byte character.
    static std::string_view cutWire(std::string_view wire, std::size_t maxBytes);
};

}  // namespace orvane
