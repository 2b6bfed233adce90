#pragma once
// What a data operation of the server reports: one kind per outcome, the same meaning in every
// operation. The protocol handlers turn it into the numbers their replies carry; nothing below
// them speaks those numbers.
//
// Plain values; any thread.

namespace orvane::data {

enum class StoreResult {
    Done,         // the operation did what it was asked
    NotFound,     // the user, memo owner or notice key it names has no row: nothing was done
    EngineError,  // the database engine failed (logged); each operation says what it kept
    SecretError,  // a password could not be opened or sealed with this user's secret key
                  // (logged); nothing was written
};

// A result that carries a value, which holds only when the result is Done.
template <class T>
struct StoreValue {
    StoreResult result = StoreResult::EngineError;
    T value{};

    bool done() const { return result == StoreResult::Done; }
};

}  // namespace orvane::data
