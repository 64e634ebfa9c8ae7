/*
 * Keeps what page code writes in public maps keyed by control, so a test can set an input before
 * the call and read the outcome after it. The form adapter stores nothing itself and passes its
 * calls to the same maps, so page and form logic see one state.
 */
#pragma once
// A PageAccess over plain maps: what the page logic wrote can be read back,
// and what the user "typed" is set directly.
#include <map>
#include <string>
#include <vector>

#include "view/form_profile.h"
#include "view/page_access.h"

namespace vt::view::test {

class FakeAccess : public PageAccess {
public:
    std::map<Ctl, std::string> texts;
    std::map<Ctl, bool> checks;
    std::map<Ctl, bool> enabled;
    std::map<Ctl, int> selections;
    std::map<Ctl, std::vector<std::string>> rows;
    std::map<Ctl, int> positions;

    // Reading looks the control up without inserting it, so the maps hold only what was really
    // written.
    std::string text(Ctl id) const override {
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    void setText(Ctl id, const std::string& t) override { texts[id] = t; }
    bool checked(Ctl id) const override {
        auto it = checks.find(id);
        return it != checks.end() && it->second;
    }
    void setChecked(Ctl id, bool on) override { checks[id] = on; }
    void enable(Ctl id, bool on) override { enabled[id] = on; }
    // Not part of the interface, only for tests. A control that was never enabled or disabled
    // counts as enabled.
    bool isEnabled(Ctl id) const {
        auto it = enabled.find(id);
        return it == enabled.end() || it->second;
    }
    // Without an entry the answer is -1, meaning no row is selected.
    int selection(Ctl id) const override {
        auto it = selections.find(id);
        return it == selections.end() ? -1 : it->second;
    }
    void setSelection(Ctl id, int row) override { selections[id] = row; }
    // Emptying a list also drops its selection, so no old row number outlives the rows.
    void clearList(Ctl id) override {
        rows[id].clear();
        selections[id] = -1;
    }
    void addRow(Ctl id, const std::string& row) override { rows[id].push_back(row); }
    int position(Ctl id) const override {
        auto it = positions.find(id);
        return it == positions.end() ? 0 : it->second;
    }
    void setPosition(Ctl id, int pos) override { positions[id] = pos; }
};

// The measurement form's side of the same maps.
class FakeForm : public FormAccess {
public:
    // Held by reference, so the FakeAccess must outlive this form.
    FakeAccess& a;
    explicit FakeForm(FakeAccess& access) : a(access) {}
    std::string text(Ctl id) const override { return a.text(id); }
    void setText(Ctl id, const std::string& t) override { a.setText(id, t); }
    bool checked(Ctl id) const override { return a.checked(id); }
    void setChecked(Ctl id, bool on) override { a.setChecked(id, on); }
    int selectedIndex(Ctl id) const override { return a.selection(id); }
    // The row number doubles as the item's data. No selection gives 0, the same as row 0.
    std::int64_t selectedData(Ctl id) const override { return a.selection(id) < 0 ? 0 : a.selection(id); }
    void select(Ctl id, int index) override { a.setSelection(id, index); }
};

}  // namespace vt::view::test
