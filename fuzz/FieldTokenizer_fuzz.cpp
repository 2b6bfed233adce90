// The field tokenizer with both separators, walked past the end of the text and round again:
// every token is a piece of the text without the separator, and two walks of the same text
// yield the same tokens. The stop-at-end reader, in each layout: its fields lie one after the
// other in the text without the separator, it ends within one step per byte and stays ended,
// and what it has left is always the text's tail.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
        for (auto layout :
             {orvane::FieldLayout::Wire, orvane::FieldLayout::Closed, orvane::FieldLayout::Split}) {
            orvane::FieldReader reader{text, separator, layout};
            std::size_t steps = 0;
            const char* after = text.data();
            while (std::optional<std::string_view> field = reader.next()) {
                std::string_view rest = reader.rest();
                if (++steps > size + 1 || field->find(separator) != std::string_view::npos ||
                    field->data() < after || field->data() + field->size() > text.data() + size ||
                    rest != std::string_view(text).substr(size - rest.size())) {
                    __builtin_trap();
                }
                after = field->data() + field->size();
            }
            if (reader.next() || !reader.rest().empty()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
