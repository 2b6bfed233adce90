// The C entry points through which programs create, release and register the mail component
// (see common/ComponentFactory.h). The only symbols the library exports.

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <new>

#include "IMail.h"
#include "Mail.h"
#include "Registration.h"

#define KETMAIL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool same(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Where this library was loaded from.
std::filesystem::path ownPath() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ownPath), &info) == 0 || !info.dli_fname) {
        return {};
    }
    return info.dli_fname;
}

}  // namespace

KETMAIL_EXPORT void* orvane_component_create(const char* classId, const char* interfaceId) {
    if (!same(classId, ketmail::kClassId) || !same(interfaceId, ketmail::kInterfaceId)) {
        return nullptr;
    }
    try {
        ketmail::IMail* mail = new ketmail::Mail();
        return static_cast<void*>(mail);
    } catch (const std::exception&) {
        return nullptr;
    }
}

KETMAIL_EXPORT void orvane_component_release(const char* interfaceId, void* object) {
    if (object && same(interfaceId, ketmail::kInterfaceId)) {
        delete static_cast<ketmail::IMail*>(object);
    }
}

KETMAIL_EXPORT int orvane_component_register() {
    return ketmail::Registration::registerAt(ownPath());
}

KETMAIL_EXPORT int orvane_component_unregister() {
    return ketmail::Registration::unregister();
}
