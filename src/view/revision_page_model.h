#pragma once
// The mass revision page's handlers: open the one archived run on the page,
// store a recomputed copy of it ("Przelicz i zapisz kopię"), or only show
// what the recomputation would give ("Podgląd korekty"). The stored run is
// never changed; the copy is a new run.
#include <cstdint>

#include "model/error.h"
#include "platform/local_time.h"
#include "store/database.h"
#include "view/page_access.h"

namespace vt::view {

inline constexpr const char* kSmoothRange = "Wygładzanie: 0,4–2,0 s";

class RevisionPage {
public:
    // The run opened on the page; kept until another is opened.
    std::int64_t target = 0;

    // `openMassRevision` with the archive selection (0: none or several).
    Status open(PageAccess& ui, const Database& db, std::int64_t selectedId);

    struct Saved {
        std::int64_t id = 0;     // the new run
        std::string statusLine;  // "Przeliczono: …"
    };
    // `saveMassRevision`: the copy stored through save(); on a failed store
    // the vehicle card is put back as it was. After a store the page shows
    // the copy (its mass "dotychczas", its id as the target), so a second
    // click revises what is on the page instead of storing the same copy
    // again from the original.
    Result<Saved> save(PageAccess& ui, DbStore& st, WallTime now);

    // "Podgląd korekty": the preview line on the page; nothing stored.
    Status preview(PageAccess& ui, const Database& db) const;

private:
    struct Inputs {
        double mass = 0, smooth = 0;
        bool weighed = false;
    };
    static Result<Inputs> read(const PageAccess& ui);
};

}  // namespace vt::view
