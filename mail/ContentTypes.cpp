/*
 * Looks up an attachment's content type in a fixed table of extensions by linear scan, returning
 * the generic binary type when no entry matches.
 */
#include "ContentTypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace ketmail {
namespace {

// The types a desktop typically has registered for the files people mail around.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> kTypes{{
    {".txt", "text/plain"},
    {".text", "text/plain"},
    {".log", "text/plain"},
    {".htm", "text/html"},
    {".html", "text/html"},
    {".css", "text/css"},
    {".csv", "text/csv"},
    {".xml", "text/xml"},
    {".rtf", "application/rtf"},
    {".pdf", "application/pdf"},
    {".doc", "application/msword"},
    {".dot", "application/msword"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".xls", "application/vnd.ms-excel"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".ppt", "application/vnd.ms-powerpoint"},
    {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {".hwp", "application/x-hwp"},
    {".zip", "application/x-zip-compressed"},
    {".gz", "application/x-gzip"},
    {".tar", "application/x-tar"},
    {".js", "application/x-javascript"},
    {".json", "application/json"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".jpe", "image/jpeg"},
    {".gif", "image/gif"},
    {".png", "image/png"},
    {".bmp", "image/bmp"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".ico", "image/x-icon"},
    {".svg", "image/svg+xml"},
    {".mp3", "audio/mpeg"},
    {".wav", "audio/wav"},
    {".mid", "audio/mid"},
    {".avi", "video/avi"},
    {".mpg", "video/mpeg"},
    {".mpeg", "video/mpeg"},
    {".mp4", "video/mp4"},
}};

// The lengths must be equal, and letters compare equal across case only as far as std::tolower
// folds them byte by byte.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::string ContentTypes::forName(std::string_view name) {
    // The extension starts at the first dot, so report.PDF matches .pdf, while archive.tar.gz
    // yields .tar.gz, which is not in the table and so gets the generic type; a name without a dot
    // gets it too.
    std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
        std::string_view extension = name.substr(dot);
        for (const auto& [ext, type] : kTypes) {
            if (equalsIgnoringCase(ext, extension)) {
                return std::string(type);
            }
        }
    }
    // Also the result for an empty name or for a name whose extension is only a dot.
    return "application/octet-stream";
}

}  // namespace ketmail
