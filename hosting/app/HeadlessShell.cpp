/*
 * Supplies the shell for running without a display: ui() is a HeadlessHostingUi built on the
 * program's log, and run() only forwards a show request to it before blocking on the stop signal
 * until the program is to end.
 */
#include "hosting/app/PellmarShell.h"
#include "hosting/supervision/HeadlessHostingUi.h"

namespace orvane::hosting {

namespace {

class HeadlessShell final : public PellmarShell {
  public:
    explicit HeadlessShell(LogFn log) : ui_(std::move(log)) {}

    HostingUi& ui() override { return ui_; }

    StopSignal::Stop run(const HostingServices&, StopSignal& stop, bool show) override {
        if (show) {
            ui_.showManager();
        }
        return stop.wait();
    }

  private:
    HeadlessHostingUi ui_;
};

}  // namespace

std::unique_ptr<PellmarShell> makeHeadlessShell(PellmarShell::LogFn log) {
    return std::make_unique<HeadlessShell>(std::move(log));
}

}  // namespace orvane::hosting
