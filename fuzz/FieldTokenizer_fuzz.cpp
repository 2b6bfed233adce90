// The field tokenizer with both separators, walked past the end of the text and round again:
// every token is a piece of the text without the separator, and two walks of the same text
// yield the same tokens.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/CFieldTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char separator : {'|', ';'}) {
        orvane::CFieldTokenizer a{text, separator};
        orvane::CFieldTokenizer b{text, separator};
        for (std::size_t i = 0; i <= size + 2; ++i) {
            std::string token = a.next();
            if (token != b.next() || token.find(separator) != std::string::npos ||
                (!token.empty() && text.find(token) == std::string::npos)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
