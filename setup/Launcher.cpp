/*
 * Decides whether the messenger client needs installing, then either downloads and starts its
 * installer or starts the client. prepare records the server carried in the launcher's own file
 * and chooses the plan. download fetches, verifies and opens the installer. noConnection and
 * startClient turn the outcomes into SetupStatus values.
 */
#include "Launcher.h"

#include <ctime>
#include <random>

#include "ClientSettings.h"
#include "DesktopOpener.h"
#include "DownloadSource.h"
#include "FileChecksum.h"
#include "FtpDownload.h"
#include "common/InstallTrailer.h"

namespace orvane::setup {

Launcher::Plan Launcher::prepare() {
    ClientSettings client;
    std::optional<InstallTrailer> trailer = InstallTrailer::readFrom(self_);
    // Remembered for noConnection, which answers differently when the launcher carried no server.
    carriesServer_ = trailer.has_value();
    if (trailer) {
        client.registerServer(*trailer);
    }
    // Example: a first run with a trailer on empty settings leaves one entry, so the plan is
    // Download.
    return client.serverCount() < 2 ? Plan::Download : Plan::RestartClient;
}

std::filesystem::path Launcher::installerFile() const {
    return self_.parent_path() / DownloadSource::kLocalName;
}

SetupStatus Launcher::download(std::string& detail) const {
    DownloadSource source = DownloadSource::load();
    // Seeded from the clock, so separate runs can pick different mirrors.
    std::mt19937 random(static_cast<std::mt19937::result_type>(std::time(nullptr)));
    std::optional<Mirror> mirror = source.choose(random);
    if (!mirror) {
        detail = "no mirror in the Mirrors setting";
        return noConnection();
    }
    std::filesystem::path target = installerFile();
    // The download lands under ".part" and becomes the installer only after its digest matches.
    std::filesystem::path partial = target.string() + ".part";
    std::error_code ec;
    FtpDownload::Result result =
        FtpDownload::fetch(*mirror, DownloadSource::kAccount, source.password,
                           DownloadSource::kRemoteFile, partial, detail);
    if (result != FtpDownload::Result::Done) {
        std::filesystem::remove(partial, ec);
        return result == FtpDownload::Result::NoConnection ? noConnection()
                                                           : SetupStatus::DownloadFailed;
    }
    // Only the file the mirror list names is ever run.
    std::optional<std::string> digest = sha256Of(partial);
    // A mirror entry without a digest is refused, just as a mismatch is.
    if (mirror->sha256.empty() || !digest || *digest != mirror->sha256) {
        detail = mirror->sha256.empty()
                     ? "the mirror entry carries no SHA-256"
                     : "SHA-256 " + digest.value_or("?") + " expected " + mirror->sha256;
        std::filesystem::remove(partial, ec);
        return SetupStatus::DownloadFailed;
    }
    // Renamed only after verification, so the name the launcher opens appears only for a checked
    // file.
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        detail = ec.message();
        std::filesystem::remove(partial, ec);
        return SetupStatus::DownloadFailed;
    }
    // The verified installer is the program to run.
    std::filesystem::permissions(target, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, ec);
    return openWithDesktop(target) ? SetupStatus::InstallerStarted : SetupStatus::InstallerFailed;
}

SetupStatus Launcher::noConnection() const {
    return carriesServer_ ? SetupStatus::NoConnection : SetupStatus::NoServerInformation;
}

SetupStatus Launcher::startClient() const {
    return openWithDesktop(ClientSettings().clientProgram()) ? SetupStatus::Completed
                                                             : SetupStatus::RestartByHand;
}

}  // namespace orvane::setup
