// The measurement form's controls as the form rules read them, and the state
// other pages leave for the next capture. The measurement page's commands
// build on these two.
#include "ui/registry.h"
#include "ui/run_form.h"

namespace vt::ui {

namespace {

class Controls : public view::FormAccess {
public:
    std::string text(int id) const override { return get(id); }
    void setText(int id, const std::string& t) override { set(id, t); }
    bool checked(int id) const override { return ui::checked(id); }
    void setChecked(int id, bool on) override { ui::setChecked(id, on); }
    int selectedIndex(int id) const override { return comboIndex(id); }
    std::int64_t selectedData(int id) const override {
        HWND h = control(id);
        int i = comboIndex(id);
        if (!h || i < 0) return 0;
        LRESULT data = SendMessageW(h, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        return data == CB_ERR ? 0 : static_cast<std::int64_t>(data);
    }
    void select(int id, int index) override {
        if (HWND h = control(id)) SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
};

}  // namespace

view::FormAccess& formControls() {
    static Controls c;
    return c;
}

view::FormState& formState() {
    static view::FormState s;
    return s;
}

}  // namespace vt::ui
