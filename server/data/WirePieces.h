#pragma once
// A long wire text kept as shared pieces. The chart and presence texts are the same for every
// login but for the groups that changed since the last one, so each group's piece is built once
// and shared, unchanged and uncopied, by every packet that carries it until one of its
// employees changes; a login then queues the pieces rather than a copy of the whole text.
//
// A value; the pieces are immutable and may be held by any thread.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace orvane::data {

using SharedWire = std::shared_ptr<const std::string>;

struct WirePieces {
    std::string head;  // the start of the text, built for this text alone
    std::vector<SharedWire> pieces;

    bool empty() const { return head.empty() && pieces.empty(); }
    std::size_t size() const {
        std::size_t n = head.size();
        for (const SharedWire& p : pieces) {
            n += p->size();
        }
        return n;
    }
    // The whole text in one string.
    std::string joined() const {
        std::string out;
        out.reserve(size());
        out.append(head);
        for (const SharedWire& p : pieces) {
            out.append(*p);
        }
        return out;
    }
};

}  // namespace orvane::data
