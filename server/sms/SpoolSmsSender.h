#pragma once
// The default SMS sender: appends every SMS record as one line to "<spool>/outbox.txt" in the
// data folder ("sms/outbox.txt"; a hosted server's own "sms/SITE(SERVER)/outbox.txt", so the
// gateway knows which customer sent it), for an SMS gateway to pick up. A line is the record's five
// fields in UTF-8, separated by tabs, ended by "\n":
//
//   name <TAB> first number <TAB> second number <TAB> message text <TAB> yyyymmddhhmm
//
// A tab, CR or LF inside a field is written as a blank, so a line is always one record. Sends
// are serialised by a lock and each line is written with one append, so a gateway reading the
// file never sees half a line from this writer. Safe from any thread.

#include <filesystem>
#include <mutex>
#include <string>

#include "ISmsSender.h"

namespace orvane::server {

class SpoolSmsSender final : public ISmsSender {
  public:
    // spool: the spool's folder, relative to the folder handed to initialise().
    explicit SpoolSmsSender(std::filesystem::path spool = "sms") : spool_(std::move(spool)) {}

    bool initialise(std::string_view serverName, int kind,
                    const std::filesystem::path& folder) override;
    bool send(const SmsRecord& record) override;

    // The spool file; empty before initialise().
    std::filesystem::path spoolFile() const;

    // One spool line for a record (without the final "\n").
    static std::string line(const SmsRecord& record);

  private:
    const std::filesystem::path spool_;
    mutable std::mutex mutex_;
    std::filesystem::path file_;  // guarded by mutex_
};

}  // namespace orvane::server
