#include "view/command_guards.h"

namespace vt::view {

namespace {

bool in(int id, int lo, int hi) { return id >= lo && id <= hi; }

}  // namespace

bool routesClick(int id) {
    if (in(id, 1, 6) || in(id, 25, 28)) return true;
    switch (id) {
        case 39: case 70: case 71: case 87: case 88: case 89: case 92: case 97: case 98: case 101:
        case 102: case 131: case 132: case 170: case 171: case 183: case 184: case 194: case 195:
        case 197: case 208: case 209:
            return true;
        default:
            break;
    }
    return in(id, 82, 85) || in(id, 150, 165) || in(id, 177, 180) || in(id, 220, 257) || in(id, 260, 294) ||
           in(id, 312, 321) || in(id, 427, 429);
}

bool routesSelect(int id) {
    switch (id) {
        case 11: case 30: case 42: case 81: case 187: case 249: case 252: case 254:
            return true;
        default:
            return false;
    }
}

bool isDialogAction(int id) { return id == 7 || id == 185 || in(id, 172, 176) || id == 158 || id == 135 || id == 420; }

GuardResult clickGuard(int id, const GuardInputs& s) {
    auto refuse = [](const char* text) { return GuardResult{GuardOutcome::Refuse, text}; };
    if (s.performanceActive && id != 262) return refuse(kPerformanceText);
    switch (id) {
        case 2: case 3: case 4:
            if (s.busy) return refuse(kBusyPageText);
            break;
        case 25: case 39: case 82: case 89: case 98: case 150: case 180: case 208:
            if (s.busy) return refuse(kBusyText);
            break;
        case 97: case 101:
            if (s.port.empty()) return refuse(kChoosePortText);
            if (s.busy) return refuse(kBusyText);
            break;
        case 164: case 165:
            if (s.busy) return {GuardOutcome::Ignore, {}};
            break;
        case 221:
            if (s.archiveSelected != 1) return refuse(kOneRunText);
            break;
        default:
            break;
    }
    return {};
}

}  // namespace vt::view
