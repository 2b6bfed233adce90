/*
 * Loads component libraries with dlopen, finds their C entry points with dlsym and wraps the
 * created object with its library in a move-only Component. createComponent resolves a ProgID
 * through the "Components" settings to a class id and a library path, then calls loadComponent. A
 * Component releases its object through the library's own release function before closing the
 * library, since that function lives inside it. registerComponentLibrary opens a library just long
 * enough to call its register or unregister entry.
 */
#include "ComponentFactory.h"

#include <dlfcn.h>

#include <utility>

#include "Settings.h"

namespace orvane {
namespace {

struct Library {
    void* handle = nullptr;
    std::string error;
};

Library openLibrary(const std::filesystem::path& path) {
    std::error_code ec;
    // Checked first so a missing file gets a plain message instead of a dlerror text.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return {nullptr, "component library not found: " + path.string()};
    }
    // RTLD_NOW resolves every symbol at load, so unresolved ones fail here; RTLD_LOCAL keeps its
    // symbols out of lookups by libraries loaded later.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        // dlerror can return null; then a message naming the path is used.
        return {nullptr, why ? why : "cannot load " + path.string()};
    }
    return {handle, {}};
}

}  // namespace

Component::~Component() {
    reset();
}

// exchange nulls the source, so its destructor releases and closes nothing.
Component::Component(Component&& other) noexcept
    : library_(std::exchange(other.library_, nullptr)),
      object_(std::exchange(other.object_, nullptr)),
      release_(std::exchange(other.release_, nullptr)),
      interfaceId_(std::move(other.interfaceId_)),
      error_(std::move(other.error_)) {}

Component& Component::operator=(Component&& other) noexcept {
    // Without this guard reset would release the object being kept.
    if (this != &other) {
        reset();
        library_ = std::exchange(other.library_, nullptr);
        object_ = std::exchange(other.object_, nullptr);
        release_ = std::exchange(other.release_, nullptr);
        interfaceId_ = std::move(other.interfaceId_);
        error_ = std::move(other.error_);
    }
    return *this;
}

void Component::reset() {
    if (object_ && release_) {
        // release gets the same interface id the object was created for.
        release_(interfaceId_.c_str(), object_);
    }
    object_ = nullptr;
    if (library_) {
        ::dlclose(library_);
        library_ = nullptr;
    }
}

Component loadComponent(const std::filesystem::path& library, std::string_view classId,
                        std::string_view interfaceId) {
    Component component;
    Library opened = openLibrary(library);
    if (!opened.handle) {
        component.error_ = opened.error;
        return component;
    }
    // Stored before the symbol checks so the destructor closes the handle on each failing return
    // below.
    component.library_ = opened.handle;
    using Create = void* (*)(const char*, const char*);
    auto create = reinterpret_cast<Create>(::dlsym(opened.handle, kComponentCreate));
    component.release_ =
        reinterpret_cast<void (*)(const char*, void*)>(::dlsym(opened.handle, kComponentRelease));
    if (!create || !component.release_) {
        component.error_ = library.string() + " is not a component library";
        return component;
    }
    // Kept in the member so reset can pass the same id to release later.
    component.interfaceId_ = interfaceId;
    // The temporary std::string lives to the end of this statement, so its pointer stays valid
    // during create.
    component.object_ = create(std::string(classId).c_str(), component.interfaceId_.c_str());
    if (!component.object_) {
        component.error_ = library.string() + " has no class " + std::string(classId) +
                           " with interface " + std::string(interfaceId);
    }
    return component;
}

Component createComponent(std::string_view progId, std::string_view interfaceId) {
    Settings registry("Components");
    std::string classId = registry.getString(progId, "CLSID");
    // [Ketmail.Mail] with CurVer=Ketmail.Mail.1 takes CLSID from [Ketmail.Mail.1], falling back to
    // the ProgID's own CLSID when that is missing.
    if (std::string current = registry.getString(progId, "CurVer"); !current.empty()) {
        classId = registry.getString(current, "CLSID", classId);
    }
    if (classId.empty()) {
        Component component;
        component.error_ = "component not registered: " + std::string(progId);
        return component;
    }
    // The library path is read from section "CLSID\" plus the class id.
    std::string library = registry.getString("CLSID\\" + classId, "InprocServer32");
    if (library.empty()) {
        Component component;
        component.error_ = "no library registered for " + classId;
        return component;
    }
    return loadComponent(library, classId, interfaceId);
}

std::string registerComponentLibrary(const std::filesystem::path& library, bool unregister) {
    Library opened = openLibrary(library);
    if (!opened.handle) {
        return opened.error;
    }
    using Entry = int (*)();
    auto entry = reinterpret_cast<Entry>(
        ::dlsym(opened.handle, unregister ? kComponentUnregister : kComponentRegister));
    std::string error;
    if (!entry) {
        error = library.string() + " cannot register itself";
    } else if (int result = entry(); result != 0) {
        error = library.string() +
                (unregister ? " failed to unregister (" : " failed to register (") +
                std::to_string(result) + ")";
    }
    ::dlclose(opened.handle);
    return error;
}

}  // namespace orvane
