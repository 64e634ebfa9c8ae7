/*
 * Stands in for the measurement form by answering the form interface from maps that tests may also
 * edit directly. Texts, selections and list items are separate, and select() is what keeps a
 * list's text in step with its chosen item.
 */
#pragma once
// A measurement form without a window: field texts, check states and list
// selections in maps, filled with the texts the window starts with.
#include <map>
#include <string>
#include <vector>

#include "view/form_profile.h"

using vt::view::Ctl;
using vt::view::Page;
using vt::view::Tag;

namespace vt::test {

class FakeForm : public view::FormAccess {
public:
    FakeForm() {
        // The texts are filled apart from the lists below, so the drive's "FWD" has to match its
        // selected item 0.
        texts = {{Ctl::Mass, "1400"}, {Ctl::GearSpeed, "90"}, {Ctl::Gear, "3"}, {Ctl::Drive, "FWD"}, {Ctl::StartRpm, "1800"}, {Ctl::EndRpm, "4200"},
                 {Ctl::Cda, "0.75"}, {Ctl::Crr, "0.012"}, {Ctl::RotatingMass, "3"}, {Ctl::Efficiency, "90"}, {Ctl::Temperature, "15"}, {Ctl::Pressure, "1013"},
                 {Ctl::Wind, "0"}, {Ctl::Grade, "0"}, {Ctl::Smoothing, "1.0"}};
        checks = {{Ctl::AutoEnd, true}, {Ctl::Coast, true}};
        lists[Ctl::Drive] = {{"FWD", 0}, {"RWD", 0}, {"AWD", 0}};
        selection[Ctl::Drive] = 0;
        lists[Ctl::Vehicle] = {{"—", 0}};
        selection[Ctl::Vehicle] = 0;
    }

    std::string text(Ctl id) const override {
        auto it = texts.find(id);
        return it == texts.end() ? "" : it->second;
    }
    void setText(Ctl id, const std::string& t) override {
        texts[id] = t;
        ++writes;
    }
    bool checked(Ctl id) const override {
        auto it = checks.find(id);
        return it != checks.end() && it->second;
    }
    void setChecked(Ctl id, bool on) override { checks[id] = on; }
    int selectedIndex(Ctl id) const override {
        auto it = selection.find(id);
        return it == selection.end() ? -1 : it->second;
    }
    // No selection, an unknown list or an index past its end all give 0. The negative check has to
    // come before the cast to an unsigned index.
    std::int64_t selectedData(Ctl id) const override {
        int i = selectedIndex(id);
        auto it = lists.find(id);
        if (i < 0 || it == lists.end() || i >= static_cast<int>(it->second.size())) return 0;
        return it->second[static_cast<std::size_t>(i)].second;
    }
    void select(Ctl id, int index) override {
        // The index is stored even when the list has no such item; the text then keeps its old
        // value.
        selection[id] = index;
        // A drop-down list's text is its selected item's.
        auto it = lists.find(id);
        if (it != lists.end() && index >= 0 && index < static_cast<int>(it->second.size()))
            texts[id] = it->second[static_cast<std::size_t>(index)].first;
    }

    std::map<Ctl, std::string> texts;
    std::map<Ctl, bool> checks;
    // Each item pairs its shown text with the number that selectedData() returns.
    std::map<Ctl, std::vector<std::pair<std::string, std::int64_t>>> lists;
    std::map<Ctl, int> selection;
    // Counts setText() calls, including those that write the same text again. Ticking a box,
    // selecting an item or editing the maps directly does not count.
    int writes = 0;
};

}  // namespace vt::test
