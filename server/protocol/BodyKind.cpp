/*
 * Holds the constant layout table for body kinds 0-22 and looks a layout up by kind. Each entry
 * gives the fixed-part size. For kinds with tails, it also says where each tail's decimal length
 * field lies inside that fixed part.
 */
#include "BodyKind.h"

#include <array>

namespace orvane::protocol {
namespace {

// Each pair is {offset, width} of a length field. For example, kind 3's 124-byte fixed part
// carries four tail lengths at 97, 102, 112 and 117, the last ending at 117 + 7 = 124.
constexpr TailField kTails2[] = {{123, 9}};
constexpr TailField kTails3[] = {{97, 5}, {102, 10}, {112, 5}, {117, 7}};
constexpr TailField kTails4[] = {{198, 5}, {203, 5}};
constexpr TailField kTails9[] = {{55, 10}, {65, 5}, {70, 18}};
// The text kinds' 8-byte fixed part is nothing but the count of their single tail.
constexpr TailField kTailsText[] = {{0, 8}};

constexpr std::array<BodyLayout, 23> kLayouts = {{
    {54, {}},         // 0: a copy of a header
    {117, {}},        // 1
    {132, kTails2},   // 2
    {124, kTails3},   // 3 ST_MESSAGE
    {208, kTails4},   // 4 ST_INVITATION
    {97, {}},         // 5
    {898, {}},        // 6
    {150, {}},        // 7
    {51, {}},         // 8
    {88, kTails9},    // 9 ST_FILETRANSFER
    {102, {}},        // 10
    {258, {}},        // 11
    {8, kTailsText},  // 12 ST_TEXT
    {2, {}},          // 13
    {169, {}},        // 14
    {203, {}},        // 15
    {52, {}},         // 16
    {176, {}},        // 17
    {327, {}},        // 18
    {32, {}},         // 19
    {0, {}},          // 20: no record
    {132, kTails2},   // 21, laid out as kind 2
    {8, kTailsText},  // 22 ST_TEXT
}};

}  // namespace

const BodyLayout* bodyLayout(std::uint8_t kind) {
    // Kinds above 22 get nullptr: parse then returns nothing, setTail returns false and blank
    // leaves the record with no fixed part and no tails.
    return kind <= kLastKind ? &kLayouts[kind] : nullptr;
}

}  // namespace orvane::protocol
