#include "view/revision_page_layout.h"

#include "reports/layout_text.h"
#include "view/control_ids.h"

namespace vt::view {

PageTable revisionControls() {
    using K = PageKind;
    const Page p = Page::MassRevision;
    return {
        {Ctl::RevisionIntro, K::Label, "Korekta masy i wygładzania — oryginalny pomiar pozostanie w archiwum.", p},
        {Ctl::RevisionSummary, K::Label, "", p},
        {Ctl::RevisionMassLabel, K::Label, "Nowa masa całkowita [kg] (auto + osoby i wyposażenie)", p},
        {Ctl::RevisionMass, K::Edit, "", p},
        {Ctl::RevisionWeighed, K::Check, "Masa zweryfikowana przez ważenie (deklaracja)", p},
        {Ctl::RevisionCard, K::Check, "Zapamiętaj tę masę w karcie zapisanego pojazdu", p},
        {Ctl::RevisionSmoothLabel, K::Label, "Wygładzanie GPS [s] (0,4–2,0; 1,0 standard)", p},
        {Ctl::RevisionSmooth, K::Edit, "", p},
        {Ctl::RevisionDiagnostics, K::Label, "", p, PageFont::Small},
        {Ctl::RevisionSource, K::Label, "", p, PageFont::Small},
        {Ctl::RevisionPreview, K::Label, "", p, PageFont::Small},
        {Ctl::RevisionSave, K::Button, "Przelicz i zapisz kopię", p},
        {Ctl::RevisionBack, K::Button, "Powrót do archiwum", p},
        {Ctl::RevisionPreviewButton, K::Button, "Podgląd korekty", p},
    };
}

PageLayout layoutRevision(int W) {
    return {
        {Ctl::RevisionIntro, 28, 135, W - 56, 26}, {Ctl::RevisionSummary, 28, 172, W - 56, 28}, {Ctl::RevisionMassLabel, 28, 217, 490, 26},
        {Ctl::RevisionMass, 530, 210, 165, 36},   {Ctl::RevisionWeighed, 28, 265, W - 56, 26}, {Ctl::RevisionCard, 28, 291, W - 56, 23},
        {Ctl::RevisionSmoothLabel, 28, 320, 490, 26},    {Ctl::RevisionSmooth, 530, 314, 165, 34},   {Ctl::RevisionDiagnostics, 28, 360, W - 56, 26},
        {Ctl::RevisionSource, 28, 394, W - 56, 26}, {Ctl::RevisionPreview, 28, 428, W - 56, 26}, {Ctl::RevisionSave, 28, 480, 270, 42},
        {Ctl::RevisionBack, 310, 480, 250, 42},   {Ctl::RevisionPreviewButton, 575, 480, 215, 42},
    };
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
    i.smooth = text::fixed(smooth >= 0.4 && smooth <= 2.0 ? smooth : 1.0, 1);
    i.weighed = isTrue(P, "mass_weighed") && num(P, "mass") == num(P, "mass_weighed_value");
    i.cardEnabled = !run.demo() && vehicleExists;
    i.diagnostics = "Diagnostyka: " + text::fixed(num(Q, "hz"), 1) + " Hz | pokrycie RPM " + text::fixed(num(Q, "coverage"), 0) +
                    "% | opory z wybiegu " + text::fixed(num(Q, "coast_coverage"), 0) + "%";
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
