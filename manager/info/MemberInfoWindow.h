#pragma once
// The member information window: opened waiting ("<name>(<ID>)의 정보 요청중 . . .") for one
// member, and filled from the member detail record of Pellmar's SEARCH_MEMBER reply. When no
// reply comes (Pellmar answers nothing for an unknown member) it keeps waiting until closed.
// Enter and Escape do not close it; 닫기 does.
//
// A QDialog of the GUI thread.

#include <QDialog>

#include <array>
#include <string>

#include "hosting/protocol/ChartRecords.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane::manager {

class MemberInfoWindow : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kFieldCount = 12;

    // name, userID: the member asked for, as the tree shows them.
    MemberInfoWindow(const QString& name, const std::string& userID, QWidget* parent = nullptr);

    const std::string& userID() const { return userID_; }
    // Fills the window from the reply's record.
    void fill(const hosting::MemberDetailRecord& record);
    bool filled() const { return filled_; }

    QString heading() const;
    // The text shown beside the label (e.g. "아 이 디"); empty for an unknown label.
    QString field(const QString& label) const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::string userID_;
    bool filled_ = false;
    QLabel* heading_;
    std::array<QLabel*, kFieldCount> labels_{};
    std::array<QLineEdit*, kFieldCount> values_{};
    QPushButton* close_;
};

}  // namespace orvane::manager
