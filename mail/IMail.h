#pragma once
// The mail interface that the messenger server and the chart manager drive. A program creates
// the object by its ProgID through orvane::createComponent (common/ComponentFactory.h) and talks
// to it only through this table of methods.
//
// Every text argument is UTF-8; the object converts it to the wire code page (CP949) itself.
// One object is used by one thread at a time. Results: S_OK when the call did its work,
// S_FALSE when Send failed for any reason, E_OUTOFMEMORY when an argument could not be stored.

#include <cstdint>
#include <string>
#include <string_view>

namespace ketmail {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000EU);

inline constexpr const char* kProgId = "Ketmail.Mail.1";
inline constexpr const char* kVersionIndependentProgId = "Ketmail.Mail";
inline constexpr const char* kClassId = "{A36AAA84-C38F-4774-9EC3-A20E779F2543}";
inline constexpr const char* kClassName = "Mail Class";
inline constexpr const char* kInterfaceId = "{2495768B-E678-4CE1-8A23-53A17C177F93}";
inline constexpr const char* kInterfaceName = "IMail Interface";
inline constexpr const char* kTypeLibraryId = "{66C9AE8C-63BD-4CF2-A8DD-DA450A083FFF}";
inline constexpr const char* kTypeLibraryName = "Ketmail 1.0 Type Library";

class IMail {
  public:
    virtual ~IMail() = default;

    virtual HRESULT Subject(std::string_view subject) = 0;
    virtual HRESULT From(std::string_view sendName, std::string_view sendAddr) = 0;
    // One recipient; a second call replaces the first.
    virtual HRESULT To(std::string_view recipientName, std::string_view recipientAddr) = 0;
    // Appends one text/html body part.
    virtual HRESULT Body(std::string_view body) = 0;
    // Composes the message and delivers it. server is "host" or "host:port". S_OK when the
    // server accepted the message, S_FALSE otherwise; the body parts and attachments are
    // emptied either way.
    virtual HRESULT Send(std::string_view server, std::string_view userId,
                         std::string_view passwd) = 0;
    // Appends one attachment; the file is read only during Send.
    virtual HRESULT Attach(std::string_view fileName) = 0;

    // Additions of this implementation, after the methods above.

    // When true, Send fails unless the server upgrades the connection with STARTTLS and
    // presents a certificate trusted by the system (or by $SSL_CERT_FILE). The default comes
    // from the setting RequireTLS in section [SMTP] of VeltraSoft/Ketmail.ini.
    virtual HRESULT RequireTls(bool required) = 0;
    // Why the last Send failed, as UTF-8: the server's failing reply or a local reason.
    // Empty after a successful Send. Never contains a password.
    virtual std::string LastFailure() const = 0;
};

}  // namespace ketmail
