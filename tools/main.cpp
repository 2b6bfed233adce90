// orvane-client: talks the messenger protocol to a server and prints every packet it receives.
//
//   orvane-client [--host H] [--port N] [--wait MS] [COMMAND ...]
//
// Commands (as arguments, or one per line on standard input when none are given):
//   text CODE TEXT          a text message (TEXT in UTF-8, sent in the wire code page)
//   just CODE               a just-command message
//   record CODE KIND [TAIL ...]   a record of KIND with a zeroed fixed part and the given tails
//   wait MS                 print what arrives for MS milliseconds
// After the last command the client prints what arrives for --wait ms (default 1000).
#include <atomic>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/CodePage.h"
#include "tools/MessengerClient.h"

namespace {

using orvane::tools::MessengerClient;
using Millis = std::chrono::milliseconds;

std::mutex outMutex;

void print(const std::string& line) {
    std::lock_guard lock(outMutex);
    std::cout << line << std::endl;
}

bool toInt(const std::string& s, int lo, int hi, int& out) {
    try {
        std::size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size() && out >= lo && out <= hi;
    } catch (const std::exception&) {
        return false;
    }
}

// Runs one command given as words; false on a malformed command or a failed send.
bool runCommand(MessengerClient& c, const std::vector<std::string>& w) {
    int code = 0;
    if (w.empty()) {
        return true;
    }
    if (w[0] == "wait" && w.size() == 2 && toInt(w[1], 0, 3600000, code)) {
        std::this_thread::sleep_for(Millis(code));
        return true;
    }
    if (w.size() < 2 || !toInt(w[1], 0, 255, code)) {
        print("? " + w[0] + ": needs a command code 0-255");
        return false;
    }
    auto command = static_cast<std::uint8_t>(code);
    if (w[0] == "just" && w.size() == 2) {
        return c.sendJust(command);
    }
    if (w[0] == "text") {
        std::string text;
        for (std::size_t i = 2; i < w.size(); ++i) {
            text += (i > 2 ? " " : "") + w[i];
        }
        return c.sendText(command, text);
    }
    int kind = 0;
    if (w[0] == "record" && w.size() >= 3 && toInt(w[2], 0, 22, kind)) {
        auto record = orvane::protocol::Record::blank(static_cast<std::uint8_t>(kind));
        for (std::size_t i = 3; i < w.size(); ++i) {
            if (!record.setTail(i - 3, orvane::CodePage::toWire(w[i]))) {
                print("? record: kind " + w[2] + " has no tail " + std::to_string(i - 3));
                return false;
            }
        }
        return c.sendRecord(command, record);
    }
    print("? unknown command: " + w[0]);
    return false;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) {
        w.push_back(s);
    }
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 9201;
    int waitMs = 1000;
    std::vector<std::vector<std::string>> commands;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool hasValue = i + 1 < args.size();
        if (a == "--host" && hasValue) {
            host = args[++i];
        } else if (a == "--port" && hasValue && toInt(args[i + 1], 1, 65535, port)) {
            ++i;
        } else if (a == "--wait" && hasValue && toInt(args[i + 1], 0, 3600000, waitMs)) {
            ++i;
        } else if (a == "text" || a == "just" || a == "record" || a == "wait") {
            commands.push_back({a});
        } else if (!commands.empty() && a.rfind("--", 0) != 0) {
            commands.back().push_back(a);
        } else {
            std::cerr << "usage: orvane-client [--host H] [--port N] [--wait MS] [COMMAND ...]\n";
            return 2;
        }
    }

    MessengerClient client;
    if (!client.connect(host, static_cast<std::uint16_t>(port))) {
        std::cerr << "orvane-client: cannot connect to " << host << ":" << port << "\n";
        return 1;
    }
    print("connected, greeting " + client.greeting());

    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done && !client.closed()) {
            if (auto p = client.receive(Millis(100))) {
                print("<- " + p->describe());
            }
        }
        if (client.closed()) {
            print("server closed the connection");
        }
    });

    bool ok = true;
    if (!commands.empty()) {
        for (const auto& w : commands) {
            ok = runCommand(client, w) && ok;
        }
    } else {
        for (std::string line; std::getline(std::cin, line);) {
            ok = runCommand(client, words(line)) && ok;
        }
    }
    std::this_thread::sleep_for(Millis(waitMs));
    done = true;
    reader.join();
    return ok ? 0 : 1;
}
