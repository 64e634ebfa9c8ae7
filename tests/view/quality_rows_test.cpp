/*
 * Checks how the plain text of a quality report becomes marked rows, and how those rows are laid
 * out as draw operations inside a given area. One sample report feeds the tests: qualityRows turns
 * it into sixteen rows, and buildQualityRows places them in one or two columns. The layout tests
 * read back the text operations and check their rectangles, so they hold for any drawing that
 * keeps text inside its area and column.
 */
#include <gtest/gtest.h>

#include "view/quality_rows.h"

namespace vt::view {
namespace {

// A report as the quality page gets it (line feeds turned into CR LF).
const char* kReport =
    "BRISK VEVO / #12 Golf 1.9 TDI\r\n"
    "GPS: 24.98 Hz | poprawne próbki: 1180/1200 (98.3%) | max odstęp 0.080 s\r\n"
    "Dokładność prędkości: brak danych\r\n"
    "Pokrycie RPM: 96.0% | wybieg: 14.2 s użytecznych próbek / 355 próbek | pokrycie oporami: 81.0%\r\n"
    "Masa: 1400 kg | niezweryfikowana | pogoda: nieznana\r\n"
    "80–120 km/h: 6.42 s (GPS, w obrębie przejazdu)\r\n"
    "UWAGA: niepoprawne próbki.\r\n"
    "• Wiatr powyżej 3 m/s\r\n"
    "Kontrole z ostrzeżeniem: 2. Nie jest to ocena dokładności mocy.\r\n"
    "GPS nie potwierdza rozłączenia napędu, poślizgu ani lokalnego wiatru.\r\n"
    "WPŁYW MASY (scenariusz ±50 kg, inne parametry bez zmian)\r\n"
    "1350 kg: 147.2 KM (-2.9), 318.0 Nm (-6.1)\r\n"
    "1450 kg: brak możliwości przeliczenia\r\n"
    "\r\n"
    "POWTARZALNOŚĆ\r\n"
    "Potrzeba co najmniej dwóch porównywalnych przejazdów tego auta i typu\r\n"
    "To analiza wrażliwości, nie przedział ufności ani certyfikat dokładności.\r\n";

// A line is split at its first colon, so later ones, as in the RPM coverage line, stay in the
// detail. The leading "UWAGA: " and bullet are removed, since the warning mark replaces them.
// Upper-case headings become groups, with the text in brackets as their detail. The blank line
// gives no row, which leaves sixteen rows from seventeen lines. "GPS nie potwierdza" has no colon
// and becomes a note, although it begins like the GPS check.
TEST(QualityRows, EveryCheckGetsItsMarkInItsGroup) {
    auto rows = qualityRows(kReport);
    using M = QualityMark;
    std::vector<QualityRow> want{
        {M::group, "Dane GPS i przejazdu", "BRISK VEVO / #12 Golf 1.9 TDI"},
        {M::ok, "GPS", "24.98 Hz | poprawne próbki: 1180/1200 (98.3%) | max odstęp 0.080 s"},
        {M::warning, "Dokładność prędkości", "brak danych"},
        {M::ok, "Pokrycie RPM", "96.0% | wybieg: 14.2 s użytecznych próbek / 355 próbek | pokrycie oporami: 81.0%"},
        {M::ok, "Masa", "1400 kg | niezweryfikowana | pogoda: nieznana"},
        {M::ok, "80–120 km/h", "6.42 s (GPS, w obrębie przejazdu)"},
        {M::warning, "niepoprawne próbki.", ""},
        {M::warning, "Wiatr powyżej 3 m/s", ""},
        {M::warning, "Kontrole z ostrzeżeniem", "2 • Nie jest to ocena dokładności mocy."},
        {M::note, "GPS nie potwierdza rozłączenia napędu, poślizgu ani lokalnego wiatru.", ""},
        {M::group, "Wpływ masy", "scenariusz ±50 kg, inne parametry bez zmian"},
        {M::ok, "1350 kg", "147.2 KM (-2.9), 318.0 Nm (-6.1)"},
        {M::refusal, "1450 kg", "brak możliwości przeliczenia"},
        {M::group, "Powtarzalność", ""},
        {M::refusal, "Potrzeba co najmniej dwóch porównywalnych przejazdów tego auta i typu", ""},
        {M::note, "To analiza wrażliwości, nie przedział ufności ani certyfikat dokładności.", ""},
    };
    // The sizes must match before the loop, which indexes both lists by the same i.
    ASSERT_EQ(rows.size(), want.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], want[i]) << "row " << i << ": " << rows[i].text;
    // No warning: the summary is a tick.
    auto clean = qualityRows("BRISK VEVO / #3 A\nKontrole z ostrzeżeniem: 0. Nie jest to ocena dokładności mocy.\n");
    ASSERT_EQ(clean.size(), 2u);
    EXPECT_EQ(clean[1].mark, M::ok);
}

TEST(QualityRows, RowsThatDoNotFitAreCountedNotCut) {
    auto rows = qualityRows(kReport);
    IRect area{28, 158, 1072, 500};
    auto d = buildQualityRows(rows, area, palette(false));
    int texts = 0;
    // Text that passes the top or bottom of the area fails, so a row that does not fit must be
    // left out whole rather than drawn across the edge.
    for (const DrawOp* t : d.texts()) {
        EXPECT_GE(t->r.T, area.T);
        EXPECT_LE(t->r.B, area.B);
        ++texts;
    }
    EXPECT_TRUE(d.findText("Masa"));
    EXPECT_FALSE(d.findText("… i 1 wiersz więcej w pełnym tekście")) << "all sixteen rows fit in 342 px";
    // The same rows now get 172 px instead of 342, so some must be left out. The closing line that
    // starts with "… i " has to say so.
    auto small = buildQualityRows(rows, {28, 158, 1072, 330}, palette(true));
    bool counted = false;
    for (const DrawOp* t : small.texts()) counted = counted || t->text.rfind("… i ", 0) == 0;
    EXPECT_TRUE(counted) << "a short page says how many rows the full text holds besides";
    // Captions and details are separate text operations, so sixteen complete rows give more than
    // sixteen texts.
    EXPECT_GT(texts, 16);
}

TEST(QualityRows, AWidePageSetsTheRowsInTwoColumns) {
    auto rows = qualityRows(kReport);
    // Looks for the closing line that counts left-out rows. Its beginning is enough, because the
    // number and the word form after it vary.
    auto more = [](const DrawList& d) {
        for (const DrawOp* t : d.texts())
            if (t->text.rfind("… i ", 0) == 0) return true;
        return false;
    };
    // 300 px hold about half of the sixteen rows in one column.
    IRect narrow{28, 158, 1072, 458}, wide{28, 158, 1892, 458};
    ASSERT_LT(narrow.width(), kQualityTwoColumns);
    ASSERT_GE(wide.width(), kQualityTwoColumns);
    EXPECT_TRUE(more(buildQualityRows(rows, narrow, palette(false))));
    auto d = buildQualityRows(rows, wide, palette(false));
    EXPECT_FALSE(more(d)) << "two columns hold every row";
    EXPECT_TRUE(d.findText("To analiza wrażliwości, nie przedział ufności ani certyfikat dokładności."));
    // Each text stays in its own column, inside the card.
    const int mid = (wide.L + wide.R) / 2;
    // Counting the texts on both sides shows that the second column is really used. The middle is
    // at (28 + 1892) / 2 = 960, and a text crossing it fails.
    int left = 0, right = 0;
    for (const DrawOp* t : d.texts()) {
        EXPECT_TRUE(t->r.R <= mid || t->r.L >= mid) << t->text;
        EXPECT_GE(t->r.T, wide.T);
        EXPECT_LE(t->r.B, wide.B);
        (t->r.R <= mid ? left : right) += 1;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

// Moves the lower edge in steps of 3 px, for a one-column and a two-column width, so that the
// break falls at many different rows. A heading that was left out is not among the texts and needs
// no check.
TEST(QualityRows, AHeadingNeverEndsAColumn) {
    auto rows = qualityRows(kReport);
    for (int right : {1072, 1892})
        for (int bottom = 240; bottom <= 700; bottom += 3) {
            auto d = buildQualityRows(rows, {28, 158, right, bottom}, palette(false));
            for (const DrawOp* h : d.texts()) {
                if (h->text != "Wpływ masy" && h->text != "Powtarzalność" && h->text != "Dane GPS i przejazdu") continue;
                // A row counts as below when its top is more than 10 px under the heading's top
                // and the two overlap sideways, which means the same column. The 10 px keep the
                // heading's own detail, drawn beside it, from counting, and the line of left-out
                // rows is excluded too.
                bool below = false;
                for (const DrawOp* t : d.texts())
                    below = below || (t->r.T > h->r.T + 10 && t->r.L < h->r.R && h->r.L < t->r.R && t->text.rfind("… i ", 0) != 0);
                EXPECT_TRUE(below) << "\"" << h->text << "\" alone at the foot of its column, area to " << right << "x" << bottom;
            }
        }
}

}  // namespace
}  // namespace vt::view
