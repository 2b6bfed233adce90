#pragma once
// The messenger client's settings (VeltraSoft/QuillMsg.ini) that the launcher writes and reads:
// the list of server entries ([OrvaneServer] TotalCnt, OrvaneEntry0..n) with each server's
// connection values ([OrvaneServer\<name>]), and the client's installation folder, known from
// [Option\GetFile] SkinPath. Safe from any thread (the Settings file is locked per write).

#include <filesystem>
#include <string>

#include "common/InstallTrailer.h"
#include "common/Settings.h"

namespace orvane::setup {

class ClientSettings {
  public:
    ClientSettings() : settings_("QuillMsg") {}

    // Adds the trailer's server to the entry list unless an entry of that name exists, then
    // writes its six values (the password sealed). False when the file cannot be written.
    bool registerServer(const InstallTrailer& trailer);

    // Count of server entries (0 when absent).
    int serverCount() const;

    // The client program: the text of SkinPath before "Skin", followed by "QuillMsg"; "QuillMsg"
    // alone when SkinPath is missing.
    std::filesystem::path clientProgram() const;

    const Settings& settings() const { return settings_; }

  private:
    Settings settings_;
};

}  // namespace orvane::setup
