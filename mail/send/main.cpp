// ketmail-send: sends one message through the mail component, for administrators checking a
// relay. Exits 0 when the server accepted the message, 1 otherwise (the reason on stderr).

#include <fstream>
#include <iostream>
#include <sstream>

#include "PasswordSource.h"
#include "SendOptions.h"
#include "common/ComponentFactory.h"
#include "common/FileModes.h"
#include "common/Paths.h"
#include "mail/IMail.h"

namespace {

// The same file name is used to load the component beside the executable and to register or
// unregister it.
constexpr const char* kLibrary = "libKetmail.so";

// The registered component; when none is registered, the library beside this tool.
orvane::Component createMail() {
    // The registered component, looked up by prog id and interface id, is tried first.
    orvane::Component mail =
        orvane::createComponent(ketmail::kVersionIndependentProgId, ketmail::kInterfaceId);
    if (mail) {
        return mail;
    }
    orvane::Component beside = orvane::loadComponent(orvane::executableFolder() / kLibrary,
                                                     ketmail::kClassId, ketmail::kInterfaceId);
    if (!beside) {
        // Both errors are printed together, and only when the fallback also fails. A failed
        // registered lookup followed by a successful fallback prints nothing.
        std::cerr << "ketmail-send: " << mail.error() << "; " << beside.error() << "\n";
    }
    return beside;
}

// Registers the library beside this executable, or removes its registration when `unregister` is
// true. A non-empty error string means failure and gives exit code 1.
int registration(bool unregister) {
    std::string error =
        orvane::registerComponentLibrary(orvane::executableFolder() / kLibrary, unregister);
    if (!error.empty()) {
        std::cerr << "ketmail-send: " << error << "\n";
        return 1;
    }
    return 0;
}

int send(const ketmail::SendOptions& options) {
    std::ifstream bodyFile(options.bodyFile, std::ios::binary);
    std::ostringstream body;
    // The body is read whole in binary mode, so bytes and line ends pass unchanged. An unopenable
    // file or a failed copy stops before any component is loaded.
    if (!bodyFile || !(body << bodyFile.rdbuf())) {
        std::cerr << "ketmail-send: cannot read " << options.bodyFile << "\n";
        return 1;
    }
    orvane::Component component = createMail();
    if (!component) {
        return 1;
    }
    auto* mail = component.as<ketmail::IMail>();
    // The password is looked for only when a user name is given, so a send without authentication
    // never prompts.
    std::string password = options.user.empty() ? std::string() : ketmail::PasswordSource::read();
    mail->RequireTls(options.requireTls);
    mail->Subject(options.subject);
    mail->From(options.fromName, options.fromAddr);
    mail->To(options.toName, options.toAddr);
    mail->Body(body.str());
    for (const std::string& file : options.attachments) {
        mail->Attach(file);
    }
    // Only S_OK counts as accepted. Any other result prints LastFailure to stderr and exits with
    // 1.
    if (mail->Send(options.server, options.user, password) == ketmail::S_OK) {
        return 0;
    }
    std::cerr << "ketmail-send: " << mail->LastFailure() << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Called first, before the arguments are parsed or any file is opened.
    orvane::FileModes::applyAtStart();
    std::string error;
    std::optional<ketmail::SendOptions> options = ketmail::SendOptions::parse(argc, argv, error);
    if (!options) {
        std::cerr << "ketmail-send: " << error << "\n" << ketmail::SendOptions::usage();
        return 1;
    }
    switch (options->action) {
        case ketmail::SendOptions::Action::Register:
            return registration(false);
        case ketmail::SendOptions::Action::Unregister:
            return registration(true);
        case ketmail::SendOptions::Action::Send:
            return send(*options);
    }
    // Reached only for an Action value outside the three cases.
    return 1;
}
