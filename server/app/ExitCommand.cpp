/*
 * Confirms exit one question at a time and acts on the answer on the shell thread.
 */
#include "ExitCommand.h"

#include "EditorLink.h"
#include "ShellTexts.h"
#include "ShellThread.h"
#include "ShellUi.h"

namespace orvane::server {

void ExitCommand::request() {
    if (asking_) {
        return;
    }
    asking_ = true;
    ui_.confirm(texts::kExitQuestion, texts::kNoticeCaption,
                [this](bool yes) { shell_.post([this, yes] { answered(yes); }); });
}

void ExitCommand::answered(bool yes) {
    asking_ = false;
    if (yes) {
        editor_.close();
        end_();
    }
}

}  // namespace orvane::server
