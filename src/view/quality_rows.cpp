/*
 * Turns the text of a quality report into marked rows and draws them into a card of one or two
 * columns. qualityRows reads the text line by line and carries one piece of state, the section
 * opened by the last heading, which decides how an ordinary line is marked. buildQualityRows takes
 * the rows in order, picks the column edges and lets drawRow paint each one until a row no longer
 * fits. The parser matches the report's Polish wording and counts prefixes in UTF-8 bytes, so a
 * change of that wording must be made here too.
 */
#include "view/quality_rows.h"

#include <algorithm>
#include <cstdlib>

#include "view/contrast.h"
#include "view/list_columns.h"
#include "view/text_width.h"

namespace vt::view {

namespace {

// Blanks, carriage returns and newlines go from the end but only blanks from the front. Removing
// the carriage return lets a report with CRLF line ends still match the headings that are compared
// whole.
std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\n')) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}

bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// "Masa: 1400 kg | …" → "Masa", "1400 kg | …"; a line without a short
// head before its first colon is all text.
QualityRow split(QualityMark m, const std::string& line) {
    // The limit of 32 counts bytes, so a Polish letter uses up two. For "Masa: 1400 kg" at is 4
    // and the figure starts at byte 6. Only the first colon with a blank after it is tried: if it
    // lies too far along, the line stays whole and the figure is empty.
    std::size_t at = line.find(": ");
    if (at != std::string::npos && at > 0 && at <= 32) return {m, line.substr(0, at), line.substr(at + 2)};
    return {m, line, ""};
}

}  // namespace

std::vector<QualityRow> qualityRows(const std::string& report) {
    std::vector<QualityRow> out;
    enum class Part { drive, mass, repeat, end } part = Part::drive;
    std::size_t pos = 0;
    bool first = true;
    // The bound is inclusive so that pos may stand just past a final newline; the line read there
    // is empty and skipped. A line without a newline sets pos to size + 1, which ends the loop. An
    // empty report makes one pass and yields no rows.
    while (pos <= report.size()) {
        std::size_t nl = report.find('\n', pos);
        std::string line = trim(report.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
        pos = nl == std::string::npos ? report.size() + 1 : nl + 1;
        if (line.empty()) continue;
        if (first) {
            // "BRISK VEVO / #12 Golf": the run the report is about.
            out.push_back({QualityMark::group, "Dane GPS i przejazdu", line});
            first = false;
            continue;
        }
        // The tests from here to the switch come before the section is consulted, so a heading, a
        // closing note or an explicit warning gets its mark in whichever section it stands.
        if (starts(line, "WPŁYW MASY")) {
            part = Part::mass;
            out.push_back({QualityMark::group, "Wpływ masy", "scenariusz ±50 kg, inne parametry bez zmian"});
            continue;
        }
        if (line == "POWTARZALNOŚĆ") {
            part = Part::repeat;
            out.push_back({QualityMark::group, "Powtarzalność", ""});
            continue;
        }
        if (starts(line, "To analiza wrażliwości") || starts(line, "GPS nie potwierdza")) {
            // Only the sensitivity line ends the section. The GPS line becomes a note as well, but
            // the lines after it are still judged by the current section.
            if (starts(line, "To analiza")) part = Part::end;
            out.push_back({QualityMark::note, line, ""});
            continue;
        }
        if (starts(line, "UWAGA: ")) {
            out.push_back({QualityMark::warning, line.substr(7), ""});
            continue;
        }
        if (starts(line, "• ")) {
            // Four bytes are cut: the bullet takes three in UTF-8 and the blank one.
            out.push_back({QualityMark::warning, line.substr(4), ""});
            continue;
        }
        if (starts(line, "Kontrole z ostrzeżeniem: ")) {
            // The prefix is 26 bytes long because ż takes two. strtol reads the number that
            // follows and gives 0 when there is none, which counts as ok. With "2. GPS" after the
            // prefix the row is a warning and its figure reads "2 • GPS".
            long n = std::strtol(line.c_str() + 26, nullptr, 10);
            std::size_t dot = line.find(". ");
            out.push_back({n == 0 ? QualityMark::ok : QualityMark::warning, "Kontrole z ostrzeżeniem",
                           dot == std::string::npos ? line.substr(26) : line.substr(26, dot - 26) + " • " + line.substr(dot + 2)});
            continue;
        }
        switch (part) {
            case Part::drive: {
                bool missing = line.find("brak danych") != std::string::npos ||
                               line.find("brak pełnego") != std::string::npos || starts(line, "DEMO");
                out.push_back(split(missing ? QualityMark::warning : QualityMark::ok, line));
                break;
            }
            case Part::mass:
                out.push_back(split(line.find("brak możliwości") != std::string::npos ? QualityMark::refusal : QualityMark::ok,
                                    line));
                break;
            case Part::repeat: {
                // The spread of the drives, or the reason there is none.
                bool figures = starts(line, "Ostatnie") || starts(line, "Rozstęp");
                out.push_back(split(figures ? QualityMark::ok : QualityMark::refusal, line));
                break;
            }
            case Part::end: out.push_back({QualityMark::note, line, ""}); break;
        }
    }
    return out;
}

namespace {

// Where a column of rows is drawn: x to R, figures from fx on.
struct RowColumn {
    int x = 0, R = 0, fx = 0;
};

void drawRow(DrawList& d, const QualityRow& r, const RowColumn& c, int y, int h, bool separated, const Palette& col) {
    const Colour white = rgb(255, 255, 255);
    Colour green = legibleOn(col.green, col.card, kBodyContrast);
    Colour amber = legibleOn(rgb(0xd9, 0x8a, 0x00), col.card, kLargeContrast);
    Colour red = legibleOn(col.accentFill, col.card, kLargeContrast);
    const int x = c.x, R = c.R;
    // A heading has no badge and returns here, so the switch on the mark below meets only badge
    // rows and notes, and the notes fall to its default.
    if (r.mark == QualityMark::group) {
        if (separated) d.fill({x, y + 4, R, y + 5}, col.border);
        d.text({x, y + 8, c.fx - 8, y + h}, r.text, FontRole::button, col.text);
        d.text({c.fx, y + 8, R, y + h}, r.figure, FontRole::small, col.muted);
        return;
    }
    int cy = y + h / 2;
    IRect badge{x, cy - 9, x + 18, cy + 9};
    switch (r.mark) {
        case QualityMark::ok:
            d.roundRect(badge, 18, green, green);
            d.line(x + 4, cy, x + 8, cy + 4, white, 2);
            d.line(x + 8, cy + 4, x + 14, cy - 4, white, 2);
            break;
        case QualityMark::warning:
            d.polygon({{x + 9.0, cy - 9.0}, {x + 18.0, cy + 8.0}, {x + 0.0, cy + 8.0}}, amber);
            d.line(x + 9, cy - 3, x + 9, cy + 2, white, 2);
            d.fill({x + 8, cy + 4, x + 10, cy + 6}, white);
            break;
        case QualityMark::refusal:
            d.roundRect(badge, 18, red, red);
            d.line(x + 5, cy - 4, x + 13, cy + 4, white, 2);
            d.line(x + 13, cy - 4, x + 5, cy + 4, white, 2);
            break;
        default: break;
    }
    bool note = r.mark == QualityMark::note;
    // Notes start at the column's edge; other rows leave 28 pixels, 18 for the badge and 10 of
    // gap.
    int tx = note ? x : x + 28;
    if (r.figure.empty()) {
        d.text({tx, y, R, y + h}, r.text, note ? FontRole::small : FontRole::control, note ? col.muted : col.text);
    } else {
        d.text({tx, y, c.fx - 8, y + h}, r.text, FontRole::control, col.text);
        d.text({c.fx, y, R, y + h}, r.figure, FontRole::control, col.muted);
    }
}

int rowHeight(const QualityRow& r) { return r.mark == QualityMark::group ? 34 : 28; }

}  // namespace

namespace {

// The widest head of a row that has a figure beside it.
int widestHead(const std::vector<QualityRow>& rows) {
    // A row without a figure may run to the column's right edge, so its text must not push the
    // figures over. The result is 0 when no row qualifies.
    int w = 0;
    for (const QualityRow& r : rows)
        if (!r.figure.empty() && r.mark != QualityMark::group) w = std::max(w, textWidth(r.text, TextFont::Control));
    return w;
}

}  // namespace

DrawList buildQualityRows(const std::vector<QualityRow>& rows, IRect area, const Palette& col) {
    DrawList d;
    d.roundRect(area, 12, col.card, col.border);
    // A wide page sets the rows in two columns, so a maximised window shows
    // the whole report where one column would leave half the card empty and
    // send the rest to the full text; the figures then start right after
    // the widest head, and a long note may end in "…" (it stays whole in
    // the full text). A heading never stands alone at the foot of a column.
    const int gap = 40, inner = area.width() - 32;
    const int columns = area.width() >= kQualityTwoColumns ? 2 : 1;
    const int colW = (inner - gap * (columns - 1)) / columns;
    // Offset of the figures from the column's left edge. With an area 1600 wide, inner is 1568 and
    // colW 764, so the cap is 305; a widest head of 200 gives 28 + 200 + 24 = 252, and fx is 260.
    // drawRow ends the head 8 pixels before fx, which leaves it 224 pixels.
    const int fx = (columns == 1 ? std::max(180, colW * 2 / 5) : std::min(colW * 2 / 5, 28 + widestHead(rows) + 24)) + 8;
    std::size_t next = 0;
    for (int k = 0; k < columns && next < rows.size(); ++k) {
        RowColumn c;
        c.x = area.L + 16 + k * (colW + gap);
        c.R = c.x + colW;
        c.fx = c.x + fx;
        if (k > 0) d.fill({c.x - gap / 2, area.T + 12, c.x - gap / 2 + 1, area.B - 12}, col.border);
        const bool last = k == columns - 1;
        // The last column keeps the room of the line that counts the rest.
        auto room = [&](std::size_t i) { return last && i < rows.size() - 1 ? area.B - 34 : area.B - 6; };
        int y = area.T + 10;
        bool first = true;
        while (next < rows.size()) {
            const QualityRow& r = rows[next];
            int h = rowHeight(r);
            // With area.B at 500, a row in the last column must end by 466 while others follow it,
            // but the final row may reach 494, because no count is written then.
            if (y + h > room(next)) break;
            // A heading is drawn only if the row after it fits too, measured against that row's
            // own limit; otherwise both move on. A heading that is the final row needs only its
            // own height.
            if (r.mark == QualityMark::group && next + 1 < rows.size() && y + h + rowHeight(rows[next + 1]) > room(next + 1)) break;
            drawRow(d, r, c, y, h, !first, col);
            y += h;
            ++next;
            first = false;
        }
    }
    // Rows remain here only after each column has been tried, so the count belongs under the last
    // column, in the strip that room() kept free.
    if (next < rows.size()) {
        std::size_t more = rows.size() - next;
        int x = area.L + 16 + (columns - 1) * (colW + gap);
        d.text({x, area.B - 30, x + colW, area.B - 6},
               "… i " + polishCount(static_cast<std::int64_t>(more), "wiersz", "wiersze", "wierszy") +
                   " więcej w pełnym tekście",
               FontRole::small, col.muted);
    }
    return d;
}

}  // namespace vt::view
