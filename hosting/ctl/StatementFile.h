#pragma once
// The statement file of `pellmar-ctl load`: one chart statement per line, fields separated by
// '|', UTF-8; empty lines and lines starting with '#' are skipped.
//
//   member-add|UserID|UserName|Passwd|Email|Sex|GroupID|Hp_Bp|Position|bWritePublicMsg
//   member-update|UserID|UserName|Passwd|Email|Sex|GroupID|Hp_Bp|Position|bWritePublicMsg
//   member-delete|UserID
//   group-add|GroupID|GroupName|Position
//   group-update|GroupID|GroupName|Position
//   group-delete|GroupID
//   group-changeid|CurrentGroupID|NewGroupID|Position
//
// Pure functions.

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace orvane::hosting {

// The packets of the file's statements for the server, in order; nothing (with the line and
// reason in `error`) when a line is not a statement.
std::optional<std::vector<std::string>> readStatements(std::istream& in, const std::string& siteID,
                                                       const std::string& serverID,
                                                       std::string& error);

}  // namespace orvane::hosting
