/*
 * Decides from a control id whether a notification is routed, and from the current state whether a
 * click may run. The functions keep no state of their own: clickGuard reads what it needs from
 * GuardInputs and returns an outcome, with a message when it refuses. Routing and guarding are
 * independent, so an id passing one says nothing about the other.
 */
#include "view/command_guards.h"

namespace vt::view {

namespace {

// The routing table is a table of number ranges: whole blocks of ids are
// kept for pages (220-257, 260-294, 312-321), named controls or not yet.
bool in(Ctl id, int lo, int hi) { return number(id) >= lo && number(id) <= hi; }

}  // namespace

// The ranges include both ends. 249, 252 and 254 lie within 220-257, so they are routed here as
// well as in routesSelect.
bool routesClick(Ctl id) {
    if (in(id, 1, 6) || in(id, 25, 28)) return true;
    switch (id) {
        case Ctl::ConnectGps: case Ctl::SaveVehicleRun: case Ctl::SaveBack: case Ctl::ReportSvg: case Ctl::ArchiveReport: case Ctl::Recompute: case Ctl::RefreshPorts: case Ctl::ConnectConfigure: case Ctl::Disconnect: case Ctl::ConnectPlain:
        case Ctl::SeriesRepeatability: case Ctl::Advanced: case Ctl::AutoWeather: case Ctl::SelectAll: case Ctl::SelectNone: case Ctl::CatalogSearch: case Ctl::CatalogDownload: case Ctl::CatalogApply: case Ctl::CatalogBack:
        case Ctl::CatalogLicence: case Ctl::RevisionSave: case Ctl::RevisionBack:
            return true;
        default:
            break;
    }
    return in(id, 82, 85) || in(id, 150, 165) || in(id, 177, 180) || in(id, 220, 257) || in(id, 260, 294) ||
           in(id, 312, 321) || in(id, 427, 429);
}

bool routesSelect(Ctl id) {
    switch (id) {
        case Ctl::Vehicle: case Ctl::Comparison: case Ctl::Assign: case Ctl::ArchiveList: case Ctl::CatalogList:
            return true;
        default:
            // Reserved for the drop-downs of the workspace block.
            return number(id) == 249 || number(id) == 252 || number(id) == 254;
    }
}

bool isDialogAction(Ctl id) {
    return id == Ctl::Help || id == Ctl::CatalogImport || in(id, 172, 176) || id == Ctl::VehiclePhoto ||
           id == Ctl::InstallUpdate || id == Ctl::ImportMenuButton;
}

// The first matching refusal wins, and the performance check precedes the rest, so during such a
// run even harmless clicks are refused, except PerfFinish. Ids without a case run even when busy.
GuardResult clickGuard(Ctl id, const GuardInputs& s) {
    auto refuse = [](const char* text) { return GuardResult{GuardOutcome::Refuse, text}; };
    if (s.performanceActive && id != Ctl::PerfFinish) return refuse(kPerformanceText);
    switch (id) {
        case Ctl::TabVehicle: case Ctl::TabArchive: case Ctl::TabGps:
            if (s.busy) return refuse(kBusyPageText);
            break;
        case Ctl::Arm: case Ctl::ConnectGps: case Ctl::OpenRun: case Ctl::Recompute: case Ctl::Disconnect: case Ctl::Report: case Ctl::Catalog: case Ctl::RevisionSave:
            if (s.busy) return refuse(kBusyText);
            break;
        case Ctl::ConnectConfigure: case Ctl::ConnectPlain:
            // Checked before busy, so with no port chosen during a capture the user is told to
            // choose a port.
            if (s.port.empty()) return refuse(kChoosePortText);
            if (s.busy) return refuse(kBusyText);
            break;
        case Ctl::Stock: case Ctl::Modified:
            // Dropped without a message, unlike the other busy cases.
            if (s.busy) return {GuardOutcome::Ignore, {}};
            break;
        case Ctl::ArchiveQuality:
            // Both an empty selection and a multiple one are refused.
            if (s.archiveSelected != 1) return refuse(kOneRunText);
            break;
        default:
            break;
    }
    return {};
}

}  // namespace vt::view
