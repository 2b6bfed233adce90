#pragma once
// The member information command: at most one information window, the SEARCH_MEMBER request
// that goes with it, and the reply that fills it.
//
// show() closes a window still open, checks the ID rule (ASCII letters and digits, else no
// request and no window), sends the request through the caller's sender and opens the window
// (modal to the editor's window, without blocking its event loop: the reply arrives through
// the same loop). reply() fills the open window when the record is the member it waits for;
// a late reply for an earlier member is dropped rather than shown under another name.
//
// A QObject of the GUI thread; the sender is called on it.

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <string_view>

#include "MemberInfoWindow.h"
#include "common/db/SiteKey.h"

namespace orvane::manager {

class MemberInfoRequests : public QObject {
    Q_OBJECT

  public:
    // Writes a whole hosting packet to Pellmar; false when the link is down.
    using Sender = std::function<bool(std::string_view packet)>;

    static constexpr const char* kSelectMemberText = "사원을 선택하세요 !";

    // window: borrowed parent of the information windows.
    MemberInfoRequests(Sender send, db::SiteKey site, QWidget* window, QObject* parent = nullptr);
    ~MemberInfoRequests() override;

    // True when the request went out and the window is open.
    bool show(const QString& name, const std::string& userID);
    // A SEARCH_MEMBER reply's record.
    void reply(const hosting::MemberDetailRecord& record);

    MemberInfoWindow* window() const { return window_; }

  private:
    Sender send_;
    db::SiteKey site_;
    QWidget* parent_;  // borrowed
    QPointer<MemberInfoWindow> window_;
};

}  // namespace orvane::manager
