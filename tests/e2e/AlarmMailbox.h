#pragma once
// The alarm tests' peers: a real SMTP relay (aiosmtpd on 127.0.0.1, STARTTLS and AUTH LOGIN
// required, tests/mail/smtp_server.py) whose received mail is read back with Python's email
// package (tests/e2e/alarm_mail.py). Killed by pid when the object goes. Test thread only.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LogWait.h"
#include "TempFolder.h"
#include "common/CodePage.h"

namespace orvane::test {

struct MailPart {
    std::string contentType;
    std::string charset;
    std::string fileName;
    std::string bytes;  // decoded from its transfer encoding

    // A text part in UTF-8, line ends as "\n".
    std::string textUtf8() const {
        std::string text = CodePage::toUtf8(bytes);
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
                out.push_back(text[i]);
            }
        }
        return out;
    }
};

struct ReceivedMail {
    bool ok = false;
    std::map<std::string, std::string> header;  // subject, from_name, from_addr, to_name, to_addr
    std::vector<MailPart> parts;
    std::string envelope;  // the relay's JSON: envelope, "tls", "authenticated"
};

class AlarmMailbox {
  public:
    static constexpr const char* kUser = "alarm-relay";
    static constexpr const char* kPassword = "relay secret 7";

    // Starts the relay; address() is empty when it did not come up.
    AlarmMailbox() {
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         ORVANE_SOURCE_DIR "/tests/mail/smtp_server.py",
                                         folder_.path().string(), "--secure", kUser};
        process_ = std::make_unique<ketmail::test::ChildProcess>(
            argv, std::map<std::string, std::string>{{"SMTP_TEST_PASSWORD", kPassword}});
        std::optional<std::string> ready = process_->readLine(std::chrono::seconds(60));
        if (ready && ready->starts_with("READY ")) {
            address_ = "127.0.0.1:" + ready->substr(6);
        }
    }

    const std::string& address() const { return address_; }

    // The numbers of the messages delivered to this recipient, in arrival order.
    std::vector<int> mailsTo(const std::string& recipient) const {
        std::vector<int> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            if (entry.path().extension() != ".json") {
                continue;
            }
            int n = std::stoi(entry.path().stem().string());
            bool delivered = std::filesystem::exists(message(n));
            if (delivered &&
                readFile(entry.path()).find('"' + recipient + '"') != std::string::npos) {
                found.push_back(n);
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    ReceivedMail read(int n) const {
        TempFolder out;
        ketmail::test::ChildProcess python({"/usr/bin/python3",
                                            ORVANE_SOURCE_DIR "/tests/e2e/alarm_mail.py",
                                            message(n).string(), out.path().string()});
        ReceivedMail mail;
        std::optional<int> status = python.wait(std::chrono::seconds(60));
        if (!status || *status != 0) {
            return mail;
        }
        std::istringstream lines(python.output());
        std::string line;
        while (std::getline(lines, line)) {
            std::size_t tab = line.find('\t');
            std::string name = line.substr(0, tab);
            std::string value = tab == std::string::npos ? "" : line.substr(tab + 1);
            if (name == "part") {
                mail.parts.push_back(part(value, out.path()));
            } else {
                mail.header[name] = value;
            }
        }
        mail.envelope = readFile(folder_.path() / (std::to_string(n) + ".json"));
        mail.ok = true;
        return mail;
    }

  private:
    std::filesystem::path message(int n) const {
        return folder_.path() / (std::to_string(n) + ".eml");
    }

    static MailPart part(const std::string& value, const std::filesystem::path& folder) {
        std::vector<std::string> f;
        std::istringstream in(value);
        std::string field;
        while (std::getline(in, field, '\t')) {
            f.push_back(field);
        }
        f.resize(4);
        return {f[1], f[2], f[3], readFile(folder / (f[0] + ".bin"))};
    }

    TempFolder folder_;
    std::unique_ptr<ketmail::test::ChildProcess> process_;
    std::string address_;
};

}  // namespace orvane::test
