/*
 * Stands in for the window's controls with maps keyed by control id, so page logic can run without
 * a window and its writes can be read back. The form adapter keeps no state of its own: it
 * forwards to the page object, and a value written through one is seen through the other.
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

// The maps are public so tests can set input and inspect output directly. The const readers use
// find, so asking about an unknown id gives a default and does not create an entry.
class FakeAccess : public PageAccess {
public:
    std::map<int, std::string> texts;
    std::map<int, bool> checks;
    std::map<int, bool> enabled;
    std::map<int, int> selections;
    std::map<int, std::vector<std::string>> rows;
    std::map<int, int> positions;

    std::string text(int id) const override {
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    void setText(int id, const std::string& t) override { texts[id] = t; }
    bool checked(int id) const override {
        auto it = checks.find(id);
        return it != checks.end() && it->second;
    }
    void setChecked(int id, bool on) override { checks[id] = on; }
    void enable(int id, bool on) override { enabled[id] = on; }
    // Not part of the interface, just for assertions. A control nobody has enabled or disabled
    // counts as enabled, the opposite of an unknown check box, which reads as unchecked.
    bool isEnabled(int id) const {
        auto it = enabled.find(id);
        return it == enabled.end() || it->second;
    }
    // -1 means no row is selected, both for an unknown list and for one that has just been
    // cleared.
    int selection(int id) const override {
        auto it = selections.find(id);
        return it == selections.end() ? -1 : it->second;
    }
    void setSelection(int id, int row) override { selections[id] = row; }
    // The selection must go together with the rows, or it would keep pointing at a row that no
    // longer exists.
    void clearList(int id) override {
        rows[id].clear();
        selections[id] = -1;
    }
    void addRow(int id, const std::string& row) override { rows[id].push_back(row); }
    int position(int id) const override {
        auto it = positions.find(id);
        return it == positions.end() ? 0 : it->second;
    }
    void setPosition(int id, int pos) override { positions[id] = pos; }
};

// The measurement form's side of the same maps.
class FakeForm : public FormAccess {
public:
    // Borrowed, not owned: the page object must outlive this adapter.
    FakeAccess& a;
    explicit FakeForm(FakeAccess& access) : a(access) {}
    std::string text(int id) const override { return a.text(id); }
    void setText(int id, const std::string& t) override { a.setText(id, t); }
    bool checked(int id) const override { return a.checked(id); }
    void setChecked(int id, bool on) override { a.setChecked(id, on); }
    int selectedIndex(int id) const override { return a.selection(id); }
    // No separate item data is kept, so the row index serves as the data: row 3 gives 3. Row 0 and
    // no selection both give 0 and cannot be told apart here.
    std::int64_t selectedData(int id) const override { return a.selection(id) < 0 ? 0 : a.selection(id); }
    void select(int id, int index) override { a.setSelection(id, index); }
};

}  // namespace vt::view::test
