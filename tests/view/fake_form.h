/*
 * Keeps a measurement form in maps keyed by control id and starts it with values that make a valid
 * profile, so a test changes just the fields it is about. Texts, list items and selections are
 * linked in one direction: selecting an item updates the text, but writing a text leaves the
 * selection alone.
 */
#pragma once
// A measurement form without a window: field texts, check states and list
// selections in maps, filled with the texts the window starts with.
#include <map>
#include <string>
#include <vector>

#include "view/form_profile.h"

namespace vt::test {

class FakeForm : public view::FormAccess {
public:
    FakeForm() {
        // Check box 131 is absent and so reads as unchecked, which starts the form in simple mode.
        texts = {{13, "1400"}, {15, "90"}, {17, "3"}, {18, "FWD"}, {20, "1800"}, {21, "4200"},
                 {120, "0.75"}, {121, "0.012"}, {122, "3"}, {123, "90"}, {124, "15"}, {125, "1013"},
                 {126, "0"}, {127, "0"}, {128, "1.0"}};
        checks = {{19, true}, {24, true}};
        // Each item pairs its caption with a data value. The dash in list 11 carries 0, the value
        // that stands for no saved vehicle.
        lists[18] = {{"FWD", 0}, {"RWD", 0}, {"AWD", 0}};
        selection[18] = 0;
        lists[11] = {{"—", 0}};
        selection[11] = 0;
    }

    std::string text(int id) const override {
        auto it = texts.find(id);
        return it == texts.end() ? "" : it->second;
    }
    // Counts writes made through the interface. Tests that fill the map directly do not raise the
    // counter, so it shows whether the code under test touched a field.
    void setText(int id, const std::string& t) override {
        texts[id] = t;
        ++writes;
    }
    bool checked(int id) const override {
        auto it = checks.find(id);
        return it != checks.end() && it->second;
    }
    void setChecked(int id, bool on) override { checks[id] = on; }
    int selectedIndex(int id) const override {
        auto it = selection.find(id);
        return it == selection.end() ? -1 : it->second;
    }
    // Gives 0 for no selection, an unknown list or an index past the end, the same value as the
    // dash item, so such states read as no vehicle.
    std::int64_t selectedData(int id) const override {
        int i = selectedIndex(id);
        auto it = lists.find(id);
        if (i < 0 || it == lists.end() || i >= static_cast<int>(it->second.size())) return 0;
        return it->second[static_cast<std::size_t>(i)].second;
    }
    // An index outside the list is still stored but leaves the old text. The text is set without
    // raising the write counter.
    void select(int id, int index) override {
        selection[id] = index;
        // A drop-down list's text is its selected item's.
        auto it = lists.find(id);
        if (it != lists.end() && index >= 0 && index < static_cast<int>(it->second.size()))
            texts[id] = it->second[static_cast<std::size_t>(index)].first;
    }

    std::map<int, std::string> texts;
    std::map<int, bool> checks;
    std::map<int, std::vector<std::pair<std::string, std::int64_t>>> lists;
    std::map<int, int> selection;
    int writes = 0;
};

}  // namespace vt::test
