/*
 * Describes the controls of the mass revision page, their places and the texts that go into them.
 * revisionControls and layoutRevision list the same ids and must be changed together. revisionInfo
 * only reads a run's profile and result and returns formatted values; putting them on the page is
 * left to the caller. The two remaining functions build the one-line messages for a preview and
 * for a stored copy.
 */
#include "view/revision_page_layout.h"

#include "reports/layout_text.h"

namespace vt::view {

PageTable revisionControls() {
    using K = PageKind;
    const std::string p = kRevisionPage;
    return {
        {200, K::Label, "Korekta masy i wygładzania — oryginalny pomiar pozostanie w archiwum.", p},
        {201, K::Label, "", p},
        {202, K::Label, "Nowa masa całkowita [kg] (auto + osoby i wyposażenie)", p},
        {203, K::Edit, "", p},
        {204, K::Check, "Masa zweryfikowana przez ważenie (deklaracja)", p},
        {210, K::Check, "Zapamiętaj tę masę w karcie zapisanego pojazdu", p},
        {211, K::Label, "Wygładzanie GPS [s] (0,4–2,0; 1,0 standard)", p},
        {212, K::Edit, "", p},
        {205, K::Label, "", p, PageFont::Small},
        {206, K::Label, "", p, PageFont::Small},
        {207, K::Label, "", p, PageFont::Small},
        {208, K::Button, "Przelicz i zapisz kopię", p},
        {209, K::Button, "Powrót do archiwum", p},
        {245, K::Button, "Podgląd korekty", p},
    };
}

// Only the wide labels and check boxes follow W, with 28 pixels free on each side. Edit fields and
// buttons have fixed places: the rightmost button ends at 790 and the lowest row at 522, whatever
// the window size.
PageLayout layoutRevision(int W) {
    return {
        {200, 28, 135, W - 56, 26}, {201, 28, 172, W - 56, 28}, {202, 28, 217, 490, 26},
        {203, 530, 210, 165, 36},   {204, 28, 265, W - 56, 30}, {210, 28, 291, W - 56, 24},
        {211, 28, 320, 490, 26},    {212, 530, 314, 165, 34},   {205, 28, 360, W - 56, 26},
        {206, 28, 394, W - 56, 26}, {207, 28, 428, W - 56, 26}, {208, 28, 480, 270, 42},
        {209, 310, 480, 250, 42},   {245, 575, 480, 215, 42},
    };
}

namespace {

// A string of nothing but spaces, tabs and line ends counts as blank, as does an empty one.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

RevisionInfo revisionInfo(const Run& run, bool vehicleExists) {
    const Json& P = run.profile();
    const Json& Q = run.result();
    RevisionInfo i;
    // The mass is rounded to whole kilograms in this line, while the edit field keeps one decimal:
    // 1432.4 reads 1432 here and 1432.4 there.
    i.summary = "#" + std::to_string(static_cast<std::int64_t>(run.id())) + " • " + str(P, "name") + " • " +
                text::fixed(num(Q, "peak_hp"), 1) + " KM / " + text::fixed(num(Q, "peak_nm"), 1) + " Nm • dotychczas " +
                text::fixed(num(P, "mass"), 0) + " kg";
    i.mass = text::fixed(num(P, "mass"), 1);
    double smooth = num(P, "smooth");
    // A stored value outside the range is replaced by 1.0, so that the field opens with something
    // RevisionPage::read accepts: 0.2 and 3.0 both become 1.0, 0.7 stays.
    i.smooth = text::fixed(smooth >= 0.4 && smooth <= 2.0 ? smooth : 1.0, 1);
    // The weighing declaration holds only for the exact mass it was made for. With the flag set, a
    // mass of 1500 and a weighed value of 1450, the box opens unticked.
    i.weighed = isTrue(P, "mass_weighed") && num(P, "mass") == num(P, "mass_weighed_value");
    // The vehicle card can be updated only from a run that is not a demo and whose vehicle still
    // has a card.
    i.cardEnabled = !run.demo() && vehicleExists;
    i.diagnostics = "Diagnostyka: " + text::fixed(num(Q, "hz"), 1) + " Hz | pokrycie RPM " + text::fixed(num(Q, "coverage"), 0) +
                    "% | opory z wybiegu " + text::fixed(num(Q, "coast_coverage"), 0) + "%";
    std::string source = str(P, "mass_source");
    i.source = "Masa: " + (blank(source) ? std::string("niezweryfikowana") : source) + " • źródło GNSS: " + str(Q, "source");
    i.note = kRevisionNote;
    return i;
}

// The recomputed peaks come first and the stored ones in parentheses, so swapping the arguments
// would silently reverse the message.
std::string revisionPreviewText(const Json& revised, const Json& stored) {
    return "Podgląd: " + text::fixed(num(revised, "peak_hp"), 1) + " KM / " + text::fixed(num(revised, "peak_nm"), 1) + " Nm (było " +
           text::fixed(num(stored, "peak_hp"), 1) + " KM / " + text::fixed(num(stored, "peak_nm"), 1) + " Nm)";
}

std::string revisionSavedText(double mass, double smooth, std::int64_t originalId) {
    return "Przeliczono: " + text::fixed(mass, 0) + " kg, filtr " + text::fixed(smooth, 1) + " s. Oryginał #" +
           std::to_string(originalId) + " zachowany.";
}

}  // namespace vt::view
