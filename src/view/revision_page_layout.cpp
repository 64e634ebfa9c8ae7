/*
 * Supplies the mass revision page with its control table, its geometry and the texts for an opened
 * run. revisionControls and layoutRevision name the same controls, so a control added to one needs
 * an entry in the other. Labels and fields with an empty text in the table are filled at run time
 * from revisionInfo. The remaining functions only format values they are given and keep no state.
 */
#include "view/revision_page_layout.h"

#include <algorithm>

#include "reports/layout_text.h"
#include "view/control_ids.h"
#include "view/text_width.h"

namespace vt::view {

PageTable revisionControls() {
    using K = PageKind;
    const Page p = Page::MassRevision;
    return {
        {Ctl::RevisionIntro, K::Label, "Korekta masy i wygładzania — oryginalny pomiar pozostanie w archiwum.", p},
        {Ctl::RevisionSummary, K::Label, "", p},
        {Ctl::RevisionMassLabel, K::Label, kRevisionMassLabel, p},
        {Ctl::RevisionMass, K::Edit, "", p},
        {Ctl::RevisionWeighed, K::Check, "Masa zweryfikowana przez ważenie (deklaracja)", p},
        {Ctl::RevisionCard, K::Check, "Zapamiętaj tę masę w karcie zapisanego pojazdu", p},
        {Ctl::RevisionSmoothLabel, K::Label, kRevisionSmoothLabel, p},
        {Ctl::RevisionSmooth, K::Edit, "", p},
        {Ctl::RevisionDiagnostics, K::Label, "", p, PageFont::Small},
        {Ctl::RevisionSource, K::Label, "", p, PageFont::Small},
        {Ctl::RevisionPreview, K::Label, "", p, PageFont::Small},
        {Ctl::RevisionSave, K::Button, "Przelicz i zapisz kopię", p},
        {Ctl::RevisionBack, K::Button, "Powrót do archiwum", p},
        {Ctl::RevisionPreviewButton, K::Button, "Podgląd korekty", p},
    };
}

// A compact form, left under the page's title: the mass and the smoothing
// each label beside its field in one column of aligned rows (the labels'
// column as wide as the longer of the two), the checks under the mass, the
// run's lines, then the buttons. A taller client gives the rows a little
// more air, never a stretched form; the lines of text keep a readable
// length on a wide one.
PageLayout layoutRevision(int W, int H) {
    // Extra pixels per gap, one for each 40 of client height above 740 and at most 6: a height of
    // 900 gives 4, and from 980 on it stays 6. The gaps below add it twelve times in all, so the
    // buttons start at y = 480 without air and at 552 with the full amount.
    const int air = std::clamp((H - 740) / 40, 0, 6);
    const int labelW = std::max(textWidth(kRevisionMassLabel, TextFont::Control), textWidth(kRevisionSmoothLabel, TextFont::Control)) + 12;
    // The field column starts after the labels, which get at least 490 pixels: with shorter labels
    // fx is 530. The label boxes below are fx - 12 - 28 wide, which gives back exactly the width
    // reserved here, so a change of the margins has to be made in both places.
    const int fx = 28 + std::max(labelW, 490) + 12;
    // Leaves a margin of 28 on both sides until the client is 1256 wide; from there on the lines
    // stay at 1200.
    const int lineW = std::min(W - 56, 1200);
    PageLayout l;
    int y = 135;
    l.push_back({Ctl::RevisionIntro, 28, y, lineW, 26});
    y += 37 + air;
    l.push_back({Ctl::RevisionSummary, 28, y, lineW, 28});
    y += 38 + air * 2;
    l.push_back({Ctl::RevisionMassLabel, 28, y + 7, fx - 12 - 28, 26});
    l.push_back({Ctl::RevisionMass, fx, y, 165, 36});
    y += 55 + air;
    l.push_back({Ctl::RevisionWeighed, 28, y, lineW, 26});
    y += 26;
    l.push_back({Ctl::RevisionCard, 28, y, lineW, 23});
    y += 23 + air;
    l.push_back({Ctl::RevisionSmoothLabel, 28, y + 6, fx - 12 - 28, 26});
    l.push_back({Ctl::RevisionSmooth, fx, y, 165, 34});
    y += 46 + air * 2;
    for (Ctl id : {Ctl::RevisionDiagnostics, Ctl::RevisionSource, Ctl::RevisionPreview}) {
        l.push_back({id, 28, y, lineW, 26});
        y += 34 + air;
    }
    y += 18 + air * 2;
    // The buttons have fixed places and end at x = 790 whatever W is.
    l.push_back({Ctl::RevisionSave, 28, y, 270, 42});
    l.push_back({Ctl::RevisionBack, 310, y, 250, 42});
    l.push_back({Ctl::RevisionPreviewButton, 575, y, 215, 42});
    return l;
}

namespace {

bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

RevisionInfo revisionInfo(const Run& run, bool vehicleExists) {
    const Json& P = run.profile();
    const Json& Q = run.result();
    RevisionInfo i;
    i.summary = "#" + std::to_string(static_cast<std::int64_t>(run.id())) + " • " + str(P, "name") + " • " +
                text::fixed(num(Q, "peak_hp"), 1) + " KM / " + text::fixed(num(Q, "peak_nm"), 1) + " Nm • dotychczas " +
                text::fixed(num(P, "mass"), 0) + " kg";
    i.mass = text::fixed(num(P, "mass"), 1);
    double smooth = num(P, "smooth");
    // A stored smoothing outside the range the page accepts is replaced by 1.0, so the field opens
    // with a value that can be saved at once. A NaN fails both comparisons and gets 1.0 too.
    i.smooth = text::fixed(smooth >= 0.4 && smooth <= 2.0 ? smooth : 1.0, 1);
    // The flag alone is not enough: the weighing counts only while the mass still equals the value
    // that was weighed. A run weighed at 1400 whose mass is now 1450 opens with the box cleared.
    i.weighed = isTrue(P, "mass_weighed") && num(P, "mass") == num(P, "mass_weighed_value");
    i.cardEnabled = !run.demo() && vehicleExists;
    i.diagnostics = "Diagnostyka: " + text::fixed(num(Q, "hz"), 1) + " Hz | pokrycie RPM " + text::fixed(num(Q, "coverage"), 0) +
                    "% | opory z wybiegu " + text::fixed(num(Q, "coast_coverage"), 0) + "%";
    // Two different sources share this line: where the mass came from, read from the profile, and
    // where the positions came from, read from the result. A mass source of blanks alone counts as
    // none.
    std::string source = str(P, "mass_source");
    i.source = "Masa: " + (blank(source) ? std::string("niezweryfikowana") : source) + " • źródło GNSS: " + str(Q, "source");
    i.note = kRevisionNote;
    return i;
}

std::string revisionPreviewText(const Json& revised, const Json& stored) {
    return "Podgląd: " + text::fixed(num(revised, "peak_hp"), 1) + " KM / " + text::fixed(num(revised, "peak_nm"), 1) + " Nm (było " +
           text::fixed(num(stored, "peak_hp"), 1) + " KM / " + text::fixed(num(stored, "peak_nm"), 1) + " Nm)";
}

std::string revisionSavedText(double mass, double smooth, std::int64_t originalId) {
    return "Przeliczono: " + text::fixed(mass, 0) + " kg, filtr " + text::fixed(smooth, 1) + " s. Oryginał #" +
           std::to_string(originalId) + " zachowany.";
}

}  // namespace vt::view
