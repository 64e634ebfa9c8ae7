// The measurement form and the commands of the measurement page that are
// the capture's: arming (25, also Space), stop or cancel (26), the vehicle
// selector (11), the report buttons (150, 151), and the weather switches of
// the GPS page (132, 330) with the settings they store.
#include <mutex>

#include "capture/global_lock.h"
#include "platform/files.h"
#include "reports/export_report.h"
#include "reports/options.h"
#include "ui/everyday.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/run_display.h"
#include "ui/run_form.h"
#include "ui/window_state.h"

namespace vt::ui {

namespace {

// Joins the measurement form's controls to the view code and carries out the form's commands. The
// form's rules reach the window through view::FormAccess, which the class below answers with plain
// control calls. formProfile gathers that access, the form state, the vehicles and the weather
// into a checked profile, and arm hands it with the run kind to the driver's countdown. arm and
// stop then bring the overlay, the run state and the chart into line with the driver. The weather
// switches keep automatic and manual weather from being on together and store what was chosen.
class Controls : public view::FormAccess {
public:
    std::string text(Ctl id) const override { return get(id); }
    void setText(Ctl id, const std::string& t) override { set(id, t); }
    bool checked(Ctl id) const override { return ui::checked(id); }
    void setChecked(Ctl id, bool on) override { ui::setChecked(id, on); }
    int selectedIndex(Ctl id) const override { return comboIndex(id); }
    // A missing window, no selection and CB_ERR all give 0, so a caller cannot tell them from an
    // item whose data is 0.
    std::int64_t selectedData(Ctl id) const override {
        HWND h = control(id);
        int i = comboIndex(id);
        if (!h || i < 0) return 0;
        LRESULT data = SendMessageW(h, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        return data == CB_ERR ? 0 : static_cast<std::int64_t>(data);
    }
    void select(Ctl id, int index) override {
        // Windows sends no CBN_SELCHANGE for CB_SETCURSEL, so a selection made here does not come
        // back as a user's choice.
        if (HWND h = control(id)) SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
};

}  // namespace

view::FormAccess& formControls() {
    static Controls c;
    return c;
}

view::FormState& formState() {
    // One state for the whole program: vehicleChosen and formProfile must be handed the same
    // object.
    static view::FormState s;
    return s;
}

std::string formRunKind() { return view::runKind(comboIndex(Ctl::RunKind)); }

// Reads the controls afresh at each call. The sources point into the program's own data, so they
// serve this one call and must not be kept.
Result<CheckedProfile> formProfile() {
    Program& p = program();
    view::ProfileSources src;
    src.vehicles = &p.db.db.vehicles;
    src.weather = &p.weather;
    src.weatherIn = weatherInputs();
    src.now = p.app.now();
    return view::getProfile(formControls(), formState(), src);
}

namespace {

Status arm(Ctl) {
    Program& p = program();
    CaptureDriver& d = p.driver;
    // A profile that failed its checks is not turned away here: the Result goes into
    // startCountdown with its error, and whatever that refuses returns before the display is
    // touched.
    auto params = formProfile();
    std::string label = formRunKind();
    if (auto st = d.startCountdown(params, label, std::chrono::steady_clock::now()); !st) return st;
    win().liveDismissed = false;
    // Built here so that the countdown shows at once; the next displayBefore replaces this overlay
    // with its own.
    runDisplay().overlay = view::updateOverlay({.capture = p.receiver.capture,
                                                .countdown = true,
                                                .countdownText = display(d.countdown.deadline, std::chrono::steady_clock::now()).text,
                                                .textColor = paintColors().text});
    syncRunState();
    updateLiveVisibility();
    repaintChartArea();
    return {};
}

Status stop(Ctl) {
    // Visibility is worked out twice: first with only the dismissal changed, then again once the
    // driver has stopped and its state is new.
    win().liveDismissed = true;
    updateLiveVisibility();
    program().driver.stopOrCancel();
    runDisplay().overlay = {};
    syncRunState();
    updateLiveVisibility();
    repaintChartArea();
    return {};
}

Status vehicleChosen(Ctl) {
    view::loadVehicle(formControls(), formState(), program().db.db.vehicles);
    return {};
}

// The one export of the program and the one set of personalisation options
// (ui/everyday.h): the archive page's 88 and this page's 150 share both.
Status report(Ctl) {
    CaptureDriver& d = program().driver;
    ReportInputs in = reportInputs();
    // A run that is not there goes in as a default Json; the command itself does not stop for it.
    Json current = d.currentRun ? d.currentRun->record() : Json();
    Json reference = d.refRun ? d.refRun->record() : Json();
    return reportExport().exportReport(current, reference, in, exportContext(), reportUi());
}

Status reportsFolder(Ctl) {
    ExportContext ctx = exportContext();
    auto folder = ensureReports(ctx);
    if (!folder) return std::unexpected(folder.error());
    openReportFolder(*folder, "Raporty", ctx);
    return {};
}

// 132 "Automatyczna pogoda GPS".
Status autoWeather(Ctl) {
    Program& p = program();
    bool on = checked(Ctl::AutoWeather);
    if (on) {
        setChecked(Ctl::ManualWeather, false);
        // The options are stored before the consent is touched: if that fails, the box is cleared
        // and p.weather keeps its old state.
        if (auto st = saveOptions(); !st) {
            setChecked(Ctl::AutoWeather, false);
            return st;
        }
    }
    showAdvanced();
    // Set before the save because saveWeatherConsent is given p.weather. A failed save ends with
    // automatic weather off whichever way the switch went: switching on goes true and back to
    // false, switching off stays false.
    p.weather.enabled = on;
    if (auto st = saveWeatherConsent(p.weather, p.app.dataDir, get(Ctl::Contact)); !st) {
        p.weather.enabled = false;
        setChecked(Ctl::AutoWeather, false);
        return st;
    }
    return {};
}

// 330 "Pogoda ręczna": not routed through the dispatcher, so it takes the
// lock itself; its error box comes after the lock is released.
bool manualWeatherSwitch(Ctl id, int code, HWND) {
    if (id != Ctl::ManualWeather || code != BN_CLICKED) return false;
    Status result;
    {
        std::lock_guard<std::mutex> lock(globalLock());
        Program& p = program();
        // The stored consent is rewritten only when manual weather is switched on while automatic
        // weather is enabled; in the other cases just the options are saved.
        if (checked(Ctl::ManualWeather) && p.weather.enabled) {
            p.weather.enabled = false;
            setChecked(Ctl::AutoWeather, false);
            result = saveWeatherConsent(p.weather, p.app.dataDir, get(Ctl::Contact));
        }
        // The options are saved even after a failed consent save, but the first error is the one
        // kept for the box.
        if (Status st = saveOptions(); !st && result) result = st;
        showAdvanced();
    }
    // A message box runs its own message loop, and a handler called from it that wanted the global
    // std::mutex would block for good if this thread still held it.
    if (!result) showError(result.error());
    return true;
}

void createWeatherState() {
    // The form's manual weather follows the stored settings at start.
    options& o = currentOptions();
    // If the stored settings ask for both kinds of weather, automatic wins and the manual box
    // starts clear.
    setChecked(Ctl::ManualWeather, o.Manual && !program().weather.enabled);
    // The order is temperature, pressure, wind. A list of another length leaves the three fields
    // as they were created.
    if (o.Weather.size() == 3) {
        set(Ctl::Temperature, o.Weather[0]);
        set(Ctl::Pressure, o.Weather[1]);
        set(Ctl::Wind, o.Weather[2]);
    }
}

PageModule formModule([] {
    onClick(Ctl::Arm, arm);
    onClick(Ctl::StopCancel, stop);
    onSelect(Ctl::Vehicle, vehicleChosen);
    onClick(Ctl::Report, report);
    onClick(Ctl::Reports, reportsFolder);
    onClick(Ctl::AutoWeather, autoWeather);
    onPreCommand(manualWeatherSwitch);
    onCreate(CreateSlot::Names, createWeatherState);
});

}  // namespace

}  // namespace vt::ui
