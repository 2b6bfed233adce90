#pragma once
// Each user's watch list and block list: CHANGE_ANTENNA adds entries, INIT_ANTENNA clears a
// list. Both act for the user logged in on the connection and answer RECEIVE_ERRORCODE with
// the store's result (the block list's answers are told apart by their codes 3 and r + 2).
//
// Created by registerHandlers; its handlers run on the work threads and share nothing but the
// services, which must outlive them.

#include <string_view>

#include "server/net/HandlerTable.h"

namespace orvane::server {

struct HandlerServices;

class WatchListHandlers {
  public:
    explicit WatchListHandlers(HandlerServices& services) : services_(services) {}
    WatchListHandlers(const WatchListHandlers&) = delete;
    WatchListHandlers& operator=(const WatchListHandlers&) = delete;

    static void registerWith(HandlerTable& table, HandlerServices& services);

    void changeAntenna(HandlerContext& ctx, std::string_view text);
    void initAntenna(HandlerContext& ctx, std::string_view text);

  private:
    HandlerServices& services_;
};

}  // namespace orvane::server
