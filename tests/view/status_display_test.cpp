/*
 * Checks the functions that turn a status snapshot into what the window shows: header, labels,
 * status and quality lines, the large overlay, and which controls are enabled. They are called
 * with hand-made JSON or input structs and their results are compared with literal texts, so a
 * changed space, separator or rounding fails here. Several tests alter one input between calls to
 * show which field drives the output.
 */
#include "view/status_display.h"

#include <gtest/gtest.h>

#include <map>

using vt::view::Ctl;
using vt::view::Page;
using vt::view::Tag;

namespace vt {
namespace {

// Builds a valid sample with the speed in m/s, as the snapshot carries it: 72 km/h is stored as 20
// and the label has to multiply it back.
Json goodSample(double kmh) {
    return Json{{"t", 100.0}, {"v", kmh / 3.6}, {"valid", true}, {"fix", 3}, {"sv", 12},
                {"sacc", 0.1}, {"source", "UBX"}};
}

TEST(StatusDisplay, GnssHeader) {
    EXPECT_EQ(view::gnssHeader(Json{{"state", "offline"}}), "GNSS offline");
    Json st{{"state", "online"}, {"port", "COM5"}, {"hz", 25.0}, {"latest", goodSample(50)}};
    EXPECT_EQ(view::gnssHeader(st), "GNSS COM5 | 25.0 Hz | UBX");
    // The port, rate and source remain when the fix is lost; the warning is only appended.
    st["latest"]["valid"] = false;
    EXPECT_EQ(view::gnssHeader(st), "GNSS COM5 | 25.0 Hz | UBX | BRAK FIX");
    // Online but silent for more than 2 s: the snapshot has no latest sample.
    Json silent{{"state", "online"}, {"port", "COM5"}, {"hz", 0.0}, {"latest", nullptr}};
    // Without a sample there is no source, but its place between the separators stays, which gives
    // the two spaces.
    EXPECT_EQ(view::gnssHeader(silent), "GNSS COM5 | 0.0 Hz |  | BRAK FIX");
}

TEST(StatusDisplay, SmallLabels) {
    EXPECT_EQ(view::connectCaption(true), "GPS połączony");
    EXPECT_EQ(view::connectCaption(false), "Połącz GPS");
    EXPECT_EQ(view::modeLabel(false), "AUTO · 1800 RPM · wybieg 15 s");
    EXPECT_EQ(view::modeLabel(true), "Tryb zaawansowany");
    EXPECT_EQ(view::rangeHint(CaptureState::coasting), "WYBIEG: bez gazu i hamowania • rozłącz napęd, gdy jest bezpiecznie");
    EXPECT_EQ(view::rangeHint(CaptureState::recording), "RPM z kalibracji • moc estymowana • zamknięty odcinek");
}

TEST(StatusDisplay, AckLineInArrivalOrder) {
    Json st{{"info", "ROM 3.01 (107888)"},
            {"acks", Json::array({Json{{"ack", false}, {"command", "068a"}}, Json{{"ack", false}, {"command", "068a"}},
                                  Json{{"ack", true}, {"command", "0608"}}, Json{{"ack", true}, {"command", "0601"}}})}};
    // Repeated replies are kept as they came: 068a was refused twice and is listed twice.
    EXPECT_EQ(view::ackLine(st), "Firmware / ACK: ROM 3.01 (107888) NAK 068a NAK 068a ACK 0608 ACK 0601");
    // Missing fields become empty texts, and the fixed separators around them remain.
    EXPECT_EQ(view::ackLine(Json::object()), "Firmware / ACK:  ");
}

TEST(StatusDisplay, LiveMotionLabel) {
    // 2400.4 is shown as 2400. The RPM part appears while recording and goes away when the same
    // snapshot says coasting, although rpm is still set.
    Json st{{"capture", "recording"}, {"latest", goodSample(72)}, {"rpm", 2400.4}};
    EXPECT_EQ(view::liveMotionLabel(st), "72.0 km/h  /  2400 RPM");
    st["capture"] = "coasting";
    EXPECT_EQ(view::liveMotionLabel(st), "72.0 km/h");
    st["capture"] = "armed";
    st["rpm"] = nullptr;
    EXPECT_EQ(view::liveMotionLabel(st), "72.0 km/h");
    // An invalid sample is treated like a missing one: its 72 km/h must not be shown as a live
    // speed.
    st["latest"]["valid"] = false;
    EXPECT_EQ(view::liveMotionLabel(st), "— km/h");
    st["latest"] = nullptr;
    EXPECT_EQ(view::liveMotionLabel(st), "— km/h");
}

TEST(StatusDisplay, PeakLabels) {
    // Each maximum is searched on its own: power and wheel power peak in the second point, torque
    // in the first, so the labels do not describe a single point.
    Json curve = Json::array({Json{{"hp", 80.04}, {"nm", 250.0}, {"wheel_hp", 70.0}},
                              Json{{"hp", 101.26}, {"nm", 240.0}, {"wheel_hp", 88.88}}});
    auto l = view::peakLabels(curveFromJson(curve));
    EXPECT_EQ(l[0], "Moc: 101.3 KM");
    EXPECT_EQ(l[1], "Moment: 250.0 Nm");
    EXPECT_EQ(l[2], "Koła: 88.9 KM (szac.)");
    // Peaks below zero are shown as 0.0, while an empty curve below gives dashes, so "no power"
    // and "no data" stay distinct.
    auto neg = view::peakLabels(curveFromJson(Json::array({Json{{"hp", -5.0}, {"nm", -1.0}, {"wheel_hp", -3.0}}})));
    EXPECT_EQ(neg[0], "Moc: 0.0 KM");
    auto none = view::peakLabels(Curve{});
    EXPECT_EQ(none[0], "Silnik: — KM");
    EXPECT_EQ(none[1], "Moment: — Nm");
    EXPECT_EQ(none[2], "Koła: — KM");
}

TEST(StatusDisplay, StatusLineByState) {
    struct Case {
        // A running countdown outranks the capture state: the first row is also failed with an
        // error, yet shows the countdown text.
        bool countdown;
        Json st;
        bool autoEnd;
        // An empty optional means the state has nothing to say and the line already shown is to be
        // kept.
        std::optional<std::string> line;
    } cases[] = {
        {true, Json{{"capture", "failed"}, {"error", "x"}}, true, "Odliczanie — poczekaj na GO!"},
        {false, Json{{"capture", "armed"}, {"ready", true}}, true, "Uzbrojony — oczekiwanie na przyspieszenie"},
        {false, Json{{"capture", "armed"}, {"ready", false}}, true, "Uzbrojony — rozpocznij poniżej zakresu RPM"},
        {false, Json{{"capture", "coasting"}, {"coast_remaining", 14.2}}, true,
         "WYBIEG — 15 s | rozłącz napęd, bez gazu i hamowania"},
        {false, Json{{"capture", "recording"}}, true, "POMIAR — AUTO koniec po ustaniu przyspieszania"},
        {false, Json{{"capture", "recording"}}, false, "POMIAR — jeden bieg, podgląd wstępny"},
        {false, Json{{"capture", "failed"}, {"error", "Utrata sygnału GPS"}}, true,
         "Pomiar odrzucony: Utrata sygnału GPS"},
        {false, Json{{"capture", "idle"}}, true, std::nullopt},
        {false, Json{{"capture", "done"}}, true, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(view::captureStatusLine(c.countdown, c.st, c.autoEnd), c.line) << c.st.dump();
}

TEST(StatusDisplay, QualityLine) {
    // The flag for a running capture comes first; without it, a missing run gives the "no
    // measurement" text.
    EXPECT_EQ(view::qualityLine(true, std::nullopt, nullptr), "Podgląd wstępny — wynik po kontroli całej serii.");
    EXPECT_EQ(view::qualityLine(false, std::nullopt, nullptr), "Brak pomiaru");
    Json result{{"source", "UBX"}, {"hz", 25.0}, {"coverage", 97.6}, {"coast_coverage", 80.0}, {"peak_hp", 152.3},
                {"peak_nm", 310.0}};
    Json prof{{"detected_end_rpm", 4350}};
    // The run holds pointers to the two JSON objects, so both must outlive each call that uses it.
    view::QualityRun run{&result, &prof, false};
    EXPECT_EQ(view::qualityLine(false, run, nullptr),
              "UBX  •  25.0 Hz  •  zakres 98%  •  wybieg 80%  •  koniec 4350 RPM");
    // The differences are run minus reference: 152.3 - 140.0 = 12.3 KM and 310.0 - 320.5 = -10.5
    // Nm.
    Json ref{{"peak_hp", 140.0}, {"peak_nm", 320.5}};
    run.demo = true;
    EXPECT_EQ(view::qualityLine(false, run, &ref),
              "DEMO | UBX  •  25.0 Hz  •  zakres 98%  •  wybieg 80%  •  koniec 4350 RPM | Δ 12.3 KM / -10.5 Nm "
              "(sprawdź zgodność warunków)");
}

TEST(StatusDisplay, Overlay) {
    view::OverlayInputs in;
    in.capture = CaptureState::coasting;
    in.coastRemaining = 14.2;
    // The red alternates every 500 ms: 1000 / 500 = 2 is even, and 1500 / 500 = 3 below is odd.
    in.unixMillis = 1000;  // two whole periods: even
    auto o = view::updateOverlay(in);
    EXPECT_EQ(o.text, "WYBIEG");
    EXPECT_EQ(o.sub, "15 s");
    EXPECT_EQ(o.color, view::kCoastRedEven);
    in.unixMillis = 1500;
    in.coastRemaining = 3.0;
    o = view::updateOverlay(in);
    // A whole 3.0 is not rounded up further, and the number is padded to two digits.
    EXPECT_EQ(o.sub, "03 s");
    EXPECT_EQ(o.color, view::kCoastRedOdd);

    view::OverlayInputs cd;
    cd.capture = CaptureState::idle;
    cd.countdown = true;
    cd.countdownText = "3";
    cd.textColor = 0x352B1C;
    // The countdown digit uses the text colour handed in, unlike the coasting and GO! texts with
    // their own constants.
    EXPECT_EQ(view::updateOverlay(cd), (view::Overlay{"3", "", 0x352B1C}));

    view::OverlayInputs go;
    go.capture = CaptureState::armed;
    go.beforeGoDeadline = true;
    EXPECT_EQ(view::updateOverlay(go), (view::Overlay{"GO!", "", view::kGoGreen}));
    // The deadline is still ahead here, so this shows that GO! also depends on the capture state.
    go.capture = CaptureState::idle;
    EXPECT_EQ(view::updateOverlay(go).text, "");
    go.capture = CaptureState::recording;
    go.beforeGoDeadline = false;
    EXPECT_EQ(view::updateOverlay(go).text, "");
}

TEST(StatusDisplay, EnablingTable) {
    // Collects the list into a map and fails on duplicates, since a second entry for a control
    // would silently overwrite the first.
    auto state = [](const view::EnableInputs& in) {
        std::map<Ctl, bool> m;
        for (auto [id, on] : view::enabledControls(in)) {
            EXPECT_FALSE(m.count(id)) << "control " << id << " listed twice";
            m[id] = on;
        }
        return m;
    };
    view::EnableInputs idle;
    idle.autoEnd = true;
    auto m = state(idle);
    // operator[] reads an unlisted control as false, so these checks also prove that each of the
    // controls is listed.
    EXPECT_TRUE(m[Ctl::Arm] && m[Ctl::Mass] && m[Ctl::Drive] && m[Ctl::Cda] && m[Ctl::Smoothing] && m[Ctl::ManualWeather] && m[Ctl::DiagnosticsExport] && m[Ctl::ConnectGps]);
    EXPECT_FALSE(m[Ctl::EndRpm]) << "automatic end keeps the end RPM box disabled when idle";
    EXPECT_FALSE(m[Ctl::Temperature] || m[Ctl::Pressure] || m[Ctl::Wind]) << "weather boxes need manual weather";
    EXPECT_FALSE(m[Ctl::StopCancel]);
    EXPECT_FALSE(m[Ctl::Report] || m[Ctl::ToSave] || m[Ctl::SaveVehicleRun]) << "no current run";

    // Starts from the idle inputs and flips the conditions that kept controls disabled: a current
    // run, manual weather and a manual end.
    view::EnableInputs run = idle;
    run.currentRun = true;
    run.manualWeather = true;
    run.autoEnd = false;
    run.online = true;
    m = state(run);
    EXPECT_TRUE(m[Ctl::Report] && m[Ctl::ToSave] && m[Ctl::SaveVehicleRun] && m[Ctl::EndRpm] && m[Ctl::Temperature] && m[Ctl::Pressure] && m[Ctl::Wind]);
    EXPECT_FALSE(m[Ctl::ConnectGps]) << "already connected";
    // The run is still current, but as a demo with an export under way it can be neither reported
    // nor saved.
    run.currentDemo = true;
    run.exportRunning = true;
    m = state(run);
    EXPECT_FALSE(m[Ctl::Report] || m[Ctl::ToSave] || m[Ctl::SaveVehicleRun]);

    // Copies the inputs with the most reasons set at once; being busy must override them and leave
    // just the cancel button usable.
    view::EnableInputs busy = run;
    busy.busy = true;
    m = state(busy);
    for (auto [id, on] : m)
        EXPECT_EQ(on, id == Ctl::StopCancel) << "control " << id << " while busy";
    view::EnableInputs timing = idle;
    timing.timingRunning = true;
    EXPECT_FALSE(state(timing)[Ctl::RunName]);
}

}  // namespace
}  // namespace vt
