#pragma once
// The frame every data operation puts around its record set: the work runs, the set is closed
// when the work ends, and an engine error becomes a log line and the operation's EngineError
// instead of an exception. Runs on the calling thread (the store thread for the data
// operations); the set and the log are borrowed for the call.

#include <type_traits>
#include <utility>

#include "StoreResult.h"
#include "common/DailyLog.h"
#include "common/db/DbError.h"
#include "common/db/RecordSet.h"

namespace orvane::data {

// Which text of an engine error an operation logs: the bare description, or the composed
// text with the error number. Each operation keeps the form its log lines always had.
enum class ErrorText { Description, Composed };

// Runs `work()` (which returns the operation's StoreResult or StoreValue) and closes `set`
// after it. When the engine throws, the error's text goes to `log`, `set` is closed and
// EngineError is returned. Closing a set twice is harmless, so the work may close it early.
template <class Work>
auto runOnRecordSet(DailyLog& log, db::RecordSet& set, ErrorText text, Work&& work) {
    using Result = std::invoke_result_t<Work&>;
    try {
        Result result = work();
        set.close();
        return result;
    } catch (const db::DbError& e) {
        log.write(text == ErrorText::Composed ? e.composed() : e.description());
        set.close();
        return Result{StoreResult::EngineError};
    }
}

// Opens `set` on the rows that match `filter`; true when at least one does.
inline bool openMatching(db::RecordSet& set, db::Filter filter) {
    set.setFilter(std::move(filter));
    set.open();
    return set.recordCount() != 0;
}

}  // namespace orvane::data
