#pragma once
// The chart editor's name on the local bus, and of its single-instance lock, for the server it
// edits: the plain "조직도 편집기" for the default identity, the name every program has always
// used, and "조직도 편집기(SITE|SERVER)" for any other, so that the editors of different servers
// run side by side. Plain functions; any thread.

#include <string>

#include "common/db/SiteKey.h"
#include "common/platform/BusMessages.h"

namespace orvane::bus {

inline bool isDefaultServer(const db::SiteKey& server) {
    const db::SiteKey plain = db::SiteKey::defaultServer();
    return server.siteID == plain.siteID && server.serverID == plain.serverID;
}

inline std::string editorWindowFor(const db::SiteKey& server) {
    std::string name(kEditorWindow);
    if (!isDefaultServer(server)) {
        name += "(" + server.siteID + "|" + server.serverID + ")";
    }
    return name;
}

}  // namespace orvane::bus
