/*
 * Registers the component by writing one section per key into the Components settings, and
 * unregisters it by removing the same names. keys() is the single table both operations use, so
 * the two stay in step.
 */
#include "Registration.h"

#include <utility>
#include <vector>

#include "IMail.h"
#include "common/Settings.h"

namespace ketmail {
namespace {

using Value = std::pair<const char*, std::string>;

struct Key {
    std::string section;
    std::vector<Value> values;
};

// library only fills the two path values; unregister passes an empty one because removal needs
// only the section and value names.
std::vector<Key> keys(const std::string& library) {
    const std::string classKey = std::string("CLSID\\") + kClassId;
    return {
        {kProgId, {{"Default", kClassName}, {"CLSID", kClassId}}},
        {kVersionIndependentProgId,
         {{"Default", kClassName}, {"CLSID", kClassId}, {"CurVer", kProgId}}},
        {classKey,
         {{"Default", kClassName},
          {"ProgID", kProgId},
          {"VersionIndependentProgID", kVersionIndependentProgId},
          {"InprocServer32", library},
          {"ThreadingModel", "Apartment"},
          {"Programmable", "1"},
          {"TypeLib", kTypeLibraryId}}},
        {std::string("Interface\\") + kInterfaceId,
         {{"Default", kInterfaceName}, {"TypeLib", kTypeLibraryId}, {"Version", "1.0"}}},
        {std::string("TypeLib\\") + kTypeLibraryId,
         {{"Default", kTypeLibraryName}, {"Version", "1.0"}, {"Path", library}}},
    };
}

}  // namespace

int Registration::registerAt(const std::filesystem::path& library) {
    std::error_code ec;
    // A relative path is made absolute, and lexically normalised below, so the stored path does
    // not depend on the caller's working directory.
    std::filesystem::path absolute = std::filesystem::absolute(library, ec);
    // A missing path, or anything other than a regular file, returns 1 before the settings are
    // opened.
    if (ec || !std::filesystem::is_regular_file(absolute, ec)) {
        return 1;
    }
    orvane::Settings registry("Components");
    for (const Key& key : keys(absolute.lexically_normal().string())) {
        for (const auto& [name, value] : key.values) {
            // Stops at the first value that cannot be written; any values written before it stay.
            if (!registry.setString(key.section, name, value)) {
                return 2;
            }
        }
    }
    return 0;
}

int Registration::unregister() {
    orvane::Settings registry("Components");
    for (const Key& key : keys({})) {
        for (const auto& value : key.values) {
            // Likewise stops at the first name whose removal fails.
            if (!registry.remove(key.section, value.first)) {
                return 2;
            }
        }
    }
    return 0;
}

}  // namespace ketmail
