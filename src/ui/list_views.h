#pragma once
// Report-style list views (SysListView32, LVS_REPORT, virtual): the window's
// lists with columns. A list registers its columns and three callbacks; the
// window procedure hands every WM_NOTIFY here. Rows are texts the owner
// keeps; the control asks for the visible cells only, so a list of
// thousands of runs is filled by setting its count.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/ids.h"
#include "view/list_columns.h"

namespace vt::ui {

inline constexpr DWORD kReportList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA |
                                     LVS_SHOWSELALWAYS;
inline constexpr DWORD kReportListSingle = kReportList | LVS_SINGLESEL;

struct ReportList {
    std::vector<view::Column> columns;
    // The cells: from `cell` when it is set, else from `rows`.
    std::function<std::string(int row, int column)> cell;
    std::vector<std::vector<std::string>> rows;
    std::function<void(int column)> headerClick;    // may be empty
    std::function<void()> selectionChanged;         // may be empty
    int sortColumn = -1;                             // the header's sort mark
    bool sortReversed = false;
    // What the control was last given, so a layout pass that changes
    // nothing of it sends it nothing.
    std::vector<int> shownWidths;
    int shownDpi = 0;
    int markedColumn = -2;
    bool markedReversed = false;
};

// Columns, colours and row height for the list view of control id.
void setupReportList(Ctl id, ReportList list);
ReportList* reportList(Ctl id);
// The columns fitted to a width in 96-DPI units (by `place`).
void fitReportColumns(Ctl id, int width);
// New rows: the count, and a full repaint when the texts changed.
void setReportRows(Ctl id, int count, bool changed);
// While code changes the selection itself, the list's own notifications
// are not the user's: they are swallowed.
class QuietSelection {
public:
    QuietSelection();
    ~QuietSelection();
    QuietSelection(const QuietSelection&) = delete;
    QuietSelection& operator=(const QuietSelection&) = delete;
};
bool selectionQuiet();

std::vector<int> selectedRows(Ctl id);
int selectedCount(Ctl id);
bool rowSelected(Ctl id, int row);
void selectRow(Ctl id, int row, bool on);  // row −1: every row

// WM_NOTIFY; true when a list took it (the result in `out`).
bool reportNotify(const NMHDR* h, LRESULT& out);
// The palette changed: every list takes the theme's colours.
void applyReportColours();
// The posted selection notice of list id has arrived: true once per notice.
bool takePendingSelection(Ctl id);

}  // namespace vt::ui
