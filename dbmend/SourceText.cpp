/*
 * Decodes source values into UTF-8 and measures them in code-page bytes, choosing by TextForm;
 * each byte that text() cannot convert adds to replaced_.
 */
#include "SourceText.h"

#include <limits>

#include "common/CodePage.h"
#include "common/NumberText.h"

namespace orvane::dbmend {

std::string SourceText::text(const SourceValue& value) {
    if (!value) {
        return {};
    }
    if (form_ == TextForm::Utf8) {
        return *value;
    }
    return CodePage::toUtf8(*value, replaced_);
}

std::size_t SourceText::codePageLength(const SourceValue& value) const {
    if (!value) {
        return 0;
    }
    // A code-page value's length is its byte count; UTF-8 text is measured by its code-page
    // encoding.
    return form_ == TextForm::CodePage ? value->size() : CodePage::wireLength(*value);
}

long SourceText::number(const SourceValue& value) {
    if (!value) {
        return 0;
    }
    return parseNumber(*value, std::numeric_limits<long>::min(), std::numeric_limits<long>::max())
        .value_or(0);
}

}  // namespace orvane::dbmend
