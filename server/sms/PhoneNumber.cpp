/*
 * Copies the number byte by byte, dropping only '-' and ' '; any other separator stays.
 */
#include "PhoneNumber.h"

namespace orvane::server {

std::string dialableNumber(std::string_view number) {
    std::string out;
    for (char c : number) {
        if (c != '-' && c != ' ') {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace orvane::server
