#pragma once
// The mass revision page "massrevision" ("06 / PRZELICZ POMIAR") with the
// preview button 245 of the preferences commands, and the texts it shows
// for the run opened on it.
#include <string>

#include "model/run.h"
#include "view/page_spec.h"
#include "view/control_ids.h"

namespace vt::view {

inline constexpr const char* kRevisionNote =
    "Moc silnika pozostaje estymacją; nieznane nachylenie i lokalny wiatr mogą zniekształcać wynik.";
inline constexpr const char* kRevisionMassLabel = "Nowa masa całkowita [kg] (auto + osoby i wyposażenie)";
inline constexpr const char* kRevisionSmoothLabel = "Wygładzanie GPS [s] (0,4–2,0; 1,0 standard)";
// The label the preview of a correction is written into.
inline constexpr Ctl kRevisionPreviewLabel = Ctl::RevisionPreview;

PageTable revisionControls();
PageLayout layoutRevision(int W, int H);

// What opening a run puts on the page.
struct RevisionInfo {
    std::string summary;      // 201
    std::string mass;         // 203
    std::string smooth;       // 212
    bool weighed = false;     // 204
    bool cardEnabled = false; // 210 (always cleared)
    std::string diagnostics;  // 205
    std::string source;       // 206
    std::string note;         // 207
};
// vehicleExists: the run's vehicle_id names a card of the database.
RevisionInfo revisionInfo(const Run& run, bool vehicleExists);

// "Podgląd: … (było …)" of a recomputed result against the stored one.
std::string revisionPreviewText(const Json& revised, const Json& stored);
// The status line after a stored copy.
std::string revisionSavedText(double mass, double smooth, std::int64_t originalId);

}  // namespace vt::view
