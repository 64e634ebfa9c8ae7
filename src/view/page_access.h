#pragma once
// What the page logic needs of the window's controls, by id. The window
// implements it over its control registry; tests use a fake that records
// what was set. Implementations write a control only when its text or state
// changes, so callers may set the same value on every tick.
#include <string>
#include <vector>
#include "view/control_ids.h"

namespace vt::view {

class PageAccess {
public:
    virtual ~PageAccess() = default;

    virtual std::string text(Ctl id) const = 0;
    virtual void setText(Ctl id, const std::string& text) = 0;
    virtual bool checked(Ctl id) const = 0;
    virtual void setChecked(Ctl id, bool on) = 0;
    virtual void enable(Ctl id, bool on) = 0;

    // List boxes and drop-downs: the selected row, or -1.
    virtual int selection(Ctl id) const = 0;
    virtual void setSelection(Ctl id, int row) = 0;
    virtual void clearList(Ctl id) = 0;
    virtual void addRow(Ctl id, const std::string& row) = 0;
    // A row of a list with columns: its cells, and the row's text for a
    // list without them.
    virtual void addCells(Ctl id, const std::vector<std::string>& cells, const std::string& row) {
        (void)cells;
        addRow(id, row);
    }

    // Trackbars.
    virtual int position(Ctl id) const = 0;
    virtual void setPosition(Ctl id, int pos) = 0;
};

}  // namespace vt::view
