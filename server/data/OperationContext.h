#pragma once
// What every database operation of the server works with: the store thread's connection, the
// server's identity and the server log. Built by the store thread; the references are valid
// while an operation runs on it.

#include "common/DailyLog.h"
#include "common/db/Database.h"
#include "common/db/SiteKey.h"

namespace orvane::data {

struct OperationContext {
    db::Database& db;
    const db::SiteKey& site;
    DailyLog& log;
};

}  // namespace orvane::data
