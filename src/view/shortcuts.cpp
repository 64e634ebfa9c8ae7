#include "view/shortcuts.h"

namespace vt::view {

std::optional<Shortcut> ctrlShortcut(char key, std::string_view page) {
    switch (key) {
        case 'S': return Shortcut{page == "save" ? 70 : 28, 0};
        case 'P': return Shortcut{page == "db" ? 88 : 150, 0};
        case 'F': return Shortcut{3, 340};
        default: return std::nullopt;
    }
}

int enterButton(int focusedId) {
    switch (focusedId) {
        case 182: return 183;  // catalog: "Szukaj"
        default: return 0;
    }
}

const char* symbolTooltip(int id) {
    switch (id) {
        case 152: return "Pomniejsz wykres";
        case 153: return "Powiększ wykres";
        case 154: return "Cały zakres obrotów";
        default: return nullptr;
    }
}

}  // namespace vt::view
