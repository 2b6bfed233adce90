// The page's requests as the server reads them: any text, deeply nested or not JSON at all,
// either reads as a request or as nothing, and the accessors never throw.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/web/WebRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto r = orvane::web::WebRequest::parse(text)) {
        (void)r->text("user");
        (void)r->integer("lastSeq");
        (void)r->flag("takeOver");
        (void)r->texts("to");
    }
    return 0;
}
