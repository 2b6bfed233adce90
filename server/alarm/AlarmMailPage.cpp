/*
 * Builds the HTML page of an alarm mail as one string. A PageWriter appends raw text and picture
 * cells to its buffer. headPiece, middlePiece and tailPiece write the fixed framed table in that
 * order. html() puts the escaped alarm titles and dates between the middle and tail pieces and
 * then takes the buffer. The image base URL is escaped once and held by the writer only as a view,
 * so that escaped copy must live until the page is written.
 */
#include "AlarmMailPage.h"

namespace orvane::alarm {
namespace {

// Colour of the plain cells at the left and right edge of the framed rows and under the
// bottom-left pictures.
constexpr std::string_view kFrame = "#359BB0";

// Each call appends to out_ and returns the writer, so a piece reads as one chained expression.
class PageWriter {
  public:
    explicit PageWriter(std::string_view imageBaseUrl) : base_(imageBaseUrl) {}

    PageWriter& raw(std::string_view text) {
        out_.append(text);
        return *this;
    }
    // <img src="<base>/AlarmMail/pics/<name>.gif" width="w" height="h" border="0">; a width
    // of 0 is left out.
    PageWriter& image(std::string_view name, int width, int height) {
        // The base is written exactly as given, so html() hands it over already escaped.
        out_.append("<img src=\"").append(base_).append("/AlarmMail/pics/").append(name);
        out_.append(".gif\"");
        if (width > 0) {
            out_.append(" width=\"").append(std::to_string(width)).append("\"");
        }
        out_.append(" height=\"").append(std::to_string(height)).append("\" border=\"0\">");
        return *this;
    }
    // One cell holding one picture.
    PageWriter& imageCell(std::string_view name, int width, int height, int span = 1) {
        out_.append("          <td");
        // A span of 1 or less writes no colspan.
        if (span > 1) {
            out_.append(" colspan=\"").append(std::to_string(span)).append("\"");
        }
        out_.append(">");
        image(name, width, height);
        out_.append("</td>\n");
        return *this;
    }
    // A row between frame cells: the first cell coloured, four pictures in columns 2 to 5,
    // the last cell coloured holding a blank.
    PageWriter& framedRow(int row, int height) {
        // Widths of columns 2 to 5, matching the col widths headPiece declares; the 23-pixel edge
        // columns are the coloured cells.
        static constexpr int kWidths[] = {48, 197, 156, 49};
        out_.append("        <tr>\n          <td bgcolor=\"").append(kFrame).append("\"></td>\n");
        for (int column = 0; column < 4; ++column) {
            // Names join the row and column digits: row 2 gives imail_21 for the first picture
            // through imail_24 for the fourth.
            std::string name = "imail_" + std::to_string(row) + std::to_string(column + 1);
            imageCell(name, kWidths[column], height);
        }
        out_.append("          <td bgcolor=\"").append(kFrame).append("\">&nbsp;</td>\n");
        out_.append("        </tr>\n");
        return *this;
    }
    // Moves the text out and leaves the buffer moved-from, so call it once, after the last piece.
    std::string take() { return std::move(out_); }

  private:
    // A view, not a copy: the string behind it must outlive the writer.
    std::string_view base_;
    std::string out_;
};

// Opens the document and both tables and declares six columns. It then writes the top row of four
// pictures, where the middle two span two columns each and the third has no width. Framed rows 2
// and 3 follow.
void headPiece(PageWriter& w) {
    w.raw("<html>\n<head>\n<title>앰브렐알람서비스</title>\n")
        .raw("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ks_c_5601-1987\">\n")
        .raw("</head>\n<body bgcolor=\"#FFFFFF\">\n")
        .raw("<table width=\"500\" border=\"0\" cellspacing=\"2\" cellpadding=\"0\">\n")
        .raw("  <tr>\n    <td align=\"center\">\n")
        .raw("      <table width=\"496\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n")
        .raw(
            "        <col width=\"23\"><col width=\"48\"><col width=\"197\">"
            "<col width=\"156\"><col width=\"49\"><col width=\"23\">\n")
        .raw("        <tr>\n")
        .imageCell("imail_11", 23, 38)
        .imageCell("imail_12", 245, 38, 2)
        .imageCell("imail_13", 0, 38, 2)
        .imageCell("imail_14", 23, 38)
        .raw("        </tr>\n")
        .framedRow(2, 62)
        .framedRow(3, 48);
}

// Writes framed row 4, then starts row 5 with a frame cell, a picture and a two-column cell that
// holds a nested table. That table has a heading cell followed by a content cell that is left
// open, so tailPiece must follow with the content in between.
void middlePiece(PageWriter& w) {
    w.framedRow(4, 46)
        .raw("        <tr>\n          <td bgcolor=\"")
        .raw(kFrame)
        .raw("\"></td>\n")
        .imageCell("imail_51", 48, 69)
        .raw("          <td colspan=\"2\">\n")
        .raw(
            "            <table width=\"353\" height=\"69\" border=\"0\" cellspacing=\"1\" "
            "cellpadding=\"0\" bgcolor=\"#520300\">\n")
        .raw("              <tr>\n")
        .raw(
            "                <td height=\"33\" width=\"50\" bgcolor=\"#EAC2AA\" align=\"center\">"
            "<font size=\"2\" color=\"#730303\"><b>제목</b></font></td>\n")
        .raw("                <td bgcolor=\"#FFF2D9\">&nbsp;");
}

// Closes the content cell and nested table and finishes row 5 with two pictures. It then writes
// row 6 of five pictures and row 7 of a three-column frame cell and three pictures, then closes
// both tables and the document.
void tailPiece(PageWriter& w) {
    w.raw("</td>\n              </tr>\n            </table>\n          </td>\n")
        .imageCell("imail_52", 49, 69)
        .imageCell("imail_53", 23, 69)
        .raw("        </tr>\n        <tr>\n          <td bgcolor=\"")
        .raw(kFrame)
        .raw("\"></td>\n")
        .imageCell("imail_61", 48, 60)
        .imageCell("imail_62", 197, 60)
        .imageCell("imail_63", 156, 60)
        .imageCell("imail_64", 49, 60)
        .imageCell("imail_65", 23, 60)
        .raw("        </tr>\n        <tr>\n          <td colspan=\"3\" bgcolor=\"")
        .raw(kFrame)
        .raw("\">&nbsp;</td>\n")
        .imageCell("imail_71", 156, 23)
        .imageCell("imail_72", 49, 23)
        .imageCell("imail_73", 23, 23)
        .raw("        </tr>\n      </table>\n    </td>\n  </tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace

// Works byte by byte and touches only these four ASCII characters, so multibyte UTF-8 sequences
// pass unchanged; each replacement adds up to five bytes beyond the reserved size.
std::string AlarmMailPage::escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out.append("&amp;");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '"':
                out.append("&quot;");
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string AlarmMailPage::html(std::string_view imageBaseUrl, const std::vector<Line>& lines) {
    // Escaped before the writer takes it because image() writes the base inside an attribute; base
    // lives on this frame for all of the writing.
    std::string base = escaped(imageBaseUrl);
    PageWriter w(base);
    headPiece(w);
    middlePiece(w);
    // All titles come first, one per line, then all dates in the same order: two alarms give
    // title1, title2, date1, date2.
    for (const Line& l : lines) {
        w.raw(escaped(l.title)).raw("\n");
    }
    for (const Line& l : lines) {
        w.raw(escaped(l.displayDate)).raw("\n");
    }
    tailPiece(w);
    return w.take();
}

}  // namespace orvane::alarm
