#pragma once
// Creates an in-process component by its ProgID, the way the programs use the mail component.
// Registrations live in the settings file VeltraSoft/Components.ini:
//
//   [Ketmail.Mail]                    CLSID={...}  CurVer=Ketmail.Mail.1
//   [Ketmail.Mail.1]                  CLSID={...}
//   [CLSID\{...}]                     InprocServer32=/path/libKetmail.so  ...
//
// A component library exports four C entry points (names below): create an object of a class
// for an interface, release it, and register / unregister the library itself.
// Safe from any thread; a Component object is used by one thread at a time.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane {

// void* orvane_component_create(const char* classId, const char* interfaceId)
inline constexpr const char* kComponentCreate = "orvane_component_create";
// void orvane_component_release(const char* interfaceId, void* object)
inline constexpr const char* kComponentRelease = "orvane_component_release";
// int orvane_component_register(void) / orvane_component_unregister(void): 0 on success
inline constexpr const char* kComponentRegister = "orvane_component_register";
inline constexpr const char* kComponentUnregister = "orvane_component_unregister";

// One object of a component and the library it came from. Releases the object, then
// unloads the library. Move-only.
class Component {
  public:
    Component() = default;
    ~Component();
    Component(Component&& other) noexcept;
    Component& operator=(Component&& other) noexcept;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    explicit operator bool() const { return object_ != nullptr; }
    // Why creating failed; empty on success.
    const std::string& error() const { return error_; }

    // The object as the interface it was created for (borrowed; lives as long as this).
    template <class Interface>
    Interface* as() const {
        return static_cast<Interface*>(object_);
    }

  private:
    friend Component loadComponent(const std::filesystem::path&, std::string_view,
                                   std::string_view);
    friend Component createComponent(std::string_view, std::string_view);
    void reset();

    void* library_ = nullptr;
    void* object_ = nullptr;
    void (*release_)(const char*, void*) = nullptr;
    std::string interfaceId_;
    std::string error_;
};

// Looks the ProgID up in Components.ini (following CurVer) and creates the object.
Component createComponent(std::string_view progId, std::string_view interfaceId);

// Creates the object from a library file directly.
Component loadComponent(const std::filesystem::path& library, std::string_view classId,
                        std::string_view interfaceId);

// Runs the library's own registration (or unregistration). Empty on success, else the reason.
std::string registerComponentLibrary(const std::filesystem::path& library, bool unregister = false);

}  // namespace orvane
