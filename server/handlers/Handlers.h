#pragma once
// Fills the handler table with every command the messenger server serves.

namespace orvane::server {

class HandlerTable;
struct HandlerServices;

// services must outlive the table's use.
void registerHandlers(HandlerTable& table, HandlerServices& services);

}  // namespace orvane::server
