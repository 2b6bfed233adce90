/*
 * Runs the Python helper script as a child process on a message file and turns what it prints into
 * a ParsedMessage. The script prints the root type on its first line, then one tab-separated line
 * per part, whose first field names a .bin file in a temporary folder holding that part's decoded
 * bytes. parseFile reads those files back into the parts. parse only writes a string to a
 * temporary .eml file and hands it to parseFile.
 */
#include "PythonMimeParser.h"

#include <fstream>
#include <sstream>

#include "ChildProcess.h"
#include "TempFolder.h"

namespace ketmail::test {
namespace {

// Reads the whole file in binary mode, so CR LF pairs and NUL bytes in a part come back unchanged.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Pads to five fields so f[0] to f[4] are always in range; for example "1\ttext/plain" gives {"1",
// "text/plain", "", "", ""}.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    while (fields.size() < 5) {
        fields.emplace_back();
    }
    return fields;
}

}  // namespace

ParsedMessage PythonMimeParser::parseFile(const std::filesystem::path& file, bool unstuff) {
    // The part files land in this folder, which lives until the function returns and so outlasts
    // every readFile below.
    orvane::test::TempFolder out;
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     ORVANE_SOURCE_DIR "/tests/mail/mime_parts.py", file.string(),
                                     out.path().string()};
    if (unstuff) {
        argv.emplace_back("--unstuff");
    }
    ChildProcess python(argv);
    ParsedMessage parsed;
    std::optional<int> status = python.wait(std::chrono::seconds(60));
    // On a timeout or a nonzero exit, ok stays false and rootType carries the script's output, so
    // a failing assertion can print it.
    if (!status || *status != 0) {
        parsed.rootType = python.output();
        return parsed;
    }
    std::istringstream lines(python.output());
    std::getline(lines, parsed.rootType);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f = splitTabs(line);
        // Fields go by position into ParsedPart: f[1] content type, f[2] charset, f[3] file name,
        // f[4] transfer encoding; f[0] names the bytes file.
        parsed.parts.push_back({f[1], f[2], f[3], f[4], readFile(out.path() / (f[0] + ".bin"))});
    }
    parsed.ok = true;
    return parsed;
}

ParsedMessage PythonMimeParser::parse(const std::string& message, bool unstuff) {
    orvane::test::TempFolder folder;
    std::filesystem::path file = folder.path() / "message.eml";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the script reads it.
    std::ofstream(file, std::ios::binary) << message;
    return parseFile(file, unstuff);
}

}  // namespace ketmail::test
