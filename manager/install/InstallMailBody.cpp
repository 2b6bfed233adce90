/*
 * Builds the install-notice mail as one HTML string by appending fixed markup in document order.
 * The administrator's message comes first in a table of its own, followed by a framed table
 * holding the header pictures, the label rows and the instructions. Pictures and the help link
 * take their paths from the facts' web server. Values from the facts pass through escapeHtml
 * before they go into the label rows, while labels and fixed text go in as markup. The nested
 * tables are opened and closed by separate string pieces, so changing one opening piece needs the
 * matching change in the closing block near the end.
 */
#include "InstallMailBody.h"

namespace orvane::manager {
namespace {

// One label row of the data table: the label cell right-aligned on light green in bold blue,
// the value on white.
std::string labelRow(std::string_view label, std::string_view escapedValue, bool first) {
    // Only the first row gives the two cells widths (150 and 220 pixels); later rows take the
    // column widths from it. Label and value are inserted as they stand, so the caller escapes the
    // value, and a label may carry markup such as &nbsp;.
    std::string row = "\t\t\t\t\t\t<tr>\r\n\t\t\t\t\t\t\t<td";
    row += first ? " width=\"150\"" : "";
    row += " align=\"right\" bgcolor=\"#F6FFDB\"><font color=\"#00558C\"><b>";
    row += label;
    row += "</b></font></td>\r\n\t\t\t\t\t\t\t<td";
    row += first ? " width=\"220\"" : "";
    row += " bgcolor=\"#FFFFFF\">&nbsp;";
    row += escapedValue;
    row += "</td>\r\n\t\t\t\t\t\t</tr>\r\n";
    return row;
}

// Wraps text, unescaped, in the blue bold style used for the key phrases of the numbered steps.
std::string emphasis(std::string_view text) {
    return "<font color=\"#004DCC\"><b>" + std::string(text) + "</b></font>";
}

}  // namespace

std::string escapeHtml(std::string_view text) {
    std::string out;
    // The reserve is only a lower bound: each replaced character grows by four or five bytes, so
    // "a<b" (3 bytes) becomes "a&lt;b" (6).
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string installMailBody(const InstallMailFacts& f) {
    // Relies on webServer ending in "/": with "w/", the first header picture resolves to
    // w/package/pics/imail_01.gif.
    const std::string pics = f.webServer + "package/pics/";
    std::string html;
    // Head, and the centred white cell that carries the administrator's message.
    html +=
        "<title>사내 인트라넷에 등록되었음을 알립니다</title></head><body marginheight=\"0\" "
        "marginwidth=\"0\" topmargin=\"0\" leftmargin=\"0\">\r\n";
    html +=
        "<table width=\"570\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
        "\t<tr>\r\n\t\t<td align=\"center\" bgcolor=\"#FFFFFF\">\r\n";
    // Inserted without escaping, so the message's own markup renders.
    html += f.message;
    html += "\r\n\t\t</td>\r\n\t</tr>\r\n</table>\r\n";

    // The frame: black border, grey, dark, the three header pictures.
    html +=
        "<table width=\"570\" border=\"1\" bordercolor=\"#000000\" cellspacing=\"0\" "
        "cellpadding=\"0\">\r\n<tr><td>\r\n"
        "<table width=\"568\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
        "bgcolor=\"#A7A7A7\">\r\n<tr><td>\r\n"
        "\t<table width=\"550\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
        "bgcolor=\"#4A4A4A\">\r\n\t\t<tr>\r\n";
    for (const char* picture : {"imail_01.gif", "imail_02.gif", "imail_03.gif"}) {
        html += "\t\t\t<td><img src=\"" + pics + picture + "\" border=\"0\"></td>\r\n";
    }
    html +=
        "\t\t</tr>\r\n\t\t<tr>\r\n\t\t\t<td colspan=\"3\" bgcolor=\"#DCDEAA\" "
        "align=\"center\">\r\n";

    // The khaki area: the box picture behind the table of label rows.
    html +=
        "\t\t\t\t<table width=\"501\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
        "\t\t\t\t<tr>\r\n\t\t\t\t\t<td background=\"" +
        pics +
        "box_bg.gif\" align=\"center\">\r\n"
        "\t\t\t\t\t<table width=\"370\" border=\"0\" cellspacing=\"1\" cellpadding=\"3\">\r\n";
    // Each value is escaped here, so a password holding "<" or "&" shows as typed instead of
    // breaking the table.
    html += labelRow("서버명", escapeHtml(f.serverName), true);
    html += labelRow("서버 DNS 및 IP 정보", escapeHtml(f.address), false);
    html += labelRow("&nbsp;서버 접속 포트", escapeHtml(f.port), false);
    html += labelRow("&nbsp;서버 접속 아이디", escapeHtml(f.userID), false);
    html += labelRow("&nbsp;서버 접속 패스워드", escapeHtml(f.password), false);
    html += "\t\t\t\t\t</table>\r\n\t\t\t\t\t</td>\r\n\t\t\t\t</tr>\r\n";

    // The note row.
    html += "\t\t\t\t<tr>\r\n\t\t\t\t\t<td background=\"" + pics +
            "box_bg.gif\" align=\"center\"><font color=\"#E50000\">※ 개인 정보 보안을 위하여 "
            "접속후 패스워드를 변경해 수십시요.</font></td>\r\n\t\t\t\t</tr>\r\n"
            "\t\t\t\t</table>\r\n";

    // The instructions.
    html +=
        "\t\t\t\t<table width=\"501\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
        "\t\t\t\t<tr><td>\r\n"
        "\t\t\t\t\t<table width=\"500\" border=\"0\" cellspacing=\"0\" cellpadding=\"5\" "
        "bgcolor=\"#FFFFFF\">\r\n\t\t\t\t\t<tr><td>\r\n";
    html +=
        "<font color=\"#AE2800\">사용자님은 <b>퀼메신저 오르반 서버에 등록</b> 되셨습니다."
        "<br>\r\n 메신저를 다음과 같이 설치하여, 사내 퀼메신저에 접속하시기 바랍니다.</font>"
        "<br>\r\n";
    html +=
        "<font color=\"#004DCC\">::::::::::::::::::::<b> 접속법 </b>::::::::::::::::::::"
        "</font><br>\r\n";
    html += "<font color=\"#AE2800\"><b>&lt;접속법&gt;</b></font><br>\r\n";
    html += "&nbsp; 1. 본 이메일에 " + emphasis("설치 파일(Quill_Setup.exe)이 첨부") +
            "되어 있습니다.<br>\r\n";
    html += "&nbsp; 2. Quill_Setup.exe 를 임시 폴더를 만들어서 저장합니다.<br>\r\n";
    html += "&nbsp; 3. 저장이 완료되면, 저장된 파일을 실행시킵니다.<br>\r\n";
    html += "&nbsp; 4. 설치가 끝나면 메일에 첨부된 정보를 바탕으로, " +
            emphasis("자동으로 서버에 접속") + "합니다.<br>\r\n";
    html += "&nbsp; 5. 자세한 사용법은 " + emphasis("퀼메신저 사용법 배우기") +
            "를 클릭하시기 바랍니다.<br>\r\n";
    // The help link points at webServer + help/quill_help.html, outside the pictures folder.
    html += "<div align=\"right\"><a href=\"" + f.webServer +
            "help/quill_help.html\" target=\"_blank\"><img src=\"" + pics +
            "imail_b2.gif\" border=\"0\"></a></div>\r\n";

    // Closing every table, with the 23-pixel column on the right.
    html +=
        "\t\t\t\t\t</td></tr>\r\n\t\t\t\t\t</table>\r\n"
        "\t\t\t\t</td></tr>\r\n\t\t\t\t</table>\r\n"
        "\t\t\t</td>\r\n\t\t</tr>\r\n\t</table>\r\n"
        "</td>\r\n<td width=\"23\" bgcolor=\"#359BB0\">&nbsp;</td>\r\n</tr>\r\n</table>\r\n"
        "</td></tr>\r\n</table>\r\n";
    // The block before this closes the tables in the reverse order of their opening, with the
    // outermost frame last.
    html += "</body></html>";
    return html;
}

}  // namespace orvane::manager
