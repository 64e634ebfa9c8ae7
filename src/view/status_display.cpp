/*
 * Turns the status snapshot, the current run and a few flags into label texts, the overlay and the
 * enabled state of the controls. No function keeps state between calls; even the time for the
 * blink comes in as an argument. liveMotionLabel and captureStatusLine read the capture state from
 * the snapshot through statusCapture, while rangeHint and updateOverlay expect it already worked
 * out. enablingTable lists the rules in order and enabledControls folds them, so a later rule
 * wins.
 */
#include "view/status_display.h"

#include <algorithm>
#include <cstdio>

#include "capture/gps.h"
#include "model/sample.h"
#include "view/text_format.h"
#include "view/control_ids.h"

namespace vt::view {

namespace {

// The largest value of key over the curve, never below 0.
double curveMax(const Curve& curve, double CurvePoint::*key) {
    double m = 0;
    // With m as the first argument a NaN point is passed over: m < NaN is false, so std::max
    // returns m.
    for (const CurvePoint& p : curve) m = std::max(m, p.*key);
    return m;
}

}  // namespace

std::string gnssHeader(const Json& st) {
    if (str(st, "state") != "online") return "GNSS offline";
    const Json& latest = get(st, "latest");
    std::string out = format("GNSS %s | %.1f Hz | %s", str(st, "port").c_str(), num(st, "hz"),
                             str(latest, "source").c_str());
    if (!isTrue(latest, "valid")) out += " | BRAK FIX";
    return out;
}

std::string connectCaption(bool online) { return online ? "GPS połączony" : "Połącz GPS"; }

std::string modeLabel(bool advanced) { return advanced ? "Tryb zaawansowany" : "AUTO · 1800 RPM · wybieg 15 s"; }

std::string ackLine(const Json& st) {
    std::string out = "Firmware / ACK: " + str(st, "info") + " ";
    const Json& acks = get(st, "acks");
    // The prefix already ends in a space, so the first record gets no separator: info 1.2 with two
    // records ends in "1.2 ACK x NAK y". Without an array the line stops after the info.
    bool first = true;
    if (acks.is_array())
        for (const Json& a : acks) {
            if (!first) out += ' ';
            first = false;
            out += isTrue(a, "ack") ? "ACK " : "NAK ";
            out += str(a, "command");
        }
    return out;
}

CaptureState statusCapture(const Json& status) {
    return captureStateFrom(str(status, "capture")).value_or(CaptureState::idle);
}

std::string liveMotionLabel(const Json& st) {
    const Json& latest = get(st, "latest");
    if (!latest.is_object() || !quality(sampleFromJson(latest))) return "— km/h";
    // From m/s: v = 10 shows as 36.0 km/h.
    std::string speed = format("%.1f km/h", num(latest, "v") * 3.6);
    CaptureState capture = statusCapture(st);
    const Json& rpm = get(st, "rpm");
    // While coasting the speed stands alone, even when the snapshot holds an rpm value.
    if ((capture == CaptureState::armed || capture == CaptureState::recording) && !rpm.is_null())
        return format("%s  /  %.0f RPM", speed.c_str(), num(rpm));
    return speed;
}

std::string rangeHint(CaptureState capture) {
    return capture == CaptureState::coasting ? "WYBIEG: bez gazu i hamowania • rozłącz napęd, gdy jest bezpiecznie"
                                 : "RPM z kalibracji • moc estymowana • zamknięty odcinek";
}

// Each maximum is searched on its own, so the three figures may belong to different points of the
// curve.
std::array<std::string, 3> peakLabels(const Curve& curve) {
    if (curve.empty()) return {"Silnik: — KM", "Moment: — Nm", "Koła: — KM"};
    return {format("Moc: %.1f KM", curveMax(curve, &CurvePoint::hp)), format("Moment: %.1f Nm", curveMax(curve, &CurvePoint::nm)),
            format("Koła: %.1f KM (szac.)", curveMax(curve, &CurvePoint::wheel_hp))};
}

std::optional<std::string> captureStatusLine(bool countdown, const Json& st, bool autoEnd) {
    // The countdown goes before the capture's state; displayAfter relies on this when it asks for
    // a line while the capture is still failed.
    if (countdown) return "Odliczanie — poczekaj na GO!";
    CaptureState c = statusCapture(st);
    if (c == CaptureState::armed)
        return isTrue(st, "ready") ? "Uzbrojony — oczekiwanie na przyspieszenie"
                                   : "Uzbrojony — rozpocznij poniżej zakresu RPM";
    if (c == CaptureState::coasting)
        return format("WYBIEG — %d s | rozłącz napęd, bez gazu i hamowania", coastSeconds(num(st, "coast_remaining")));
    if (c == CaptureState::recording)
        return autoEnd ? "POMIAR — AUTO koniec po ustaniu przyspieszania" : "POMIAR — jeden bieg, podgląd wstępny";
    if (c == CaptureState::failed) return prefixedOnce(kRejectedPrefix, str(st, "error"));
    return std::nullopt;
}

std::string qualityLine(bool busy, const std::optional<QualityRun>& cur, const Json* ref) {
    if (busy) return "Podgląd wstępny — wynik po kontroli całej serii.";
    if (!cur || !cur->result) return "Brak pomiaru";
    const Json& r = *cur->result;
    // The coverage fields are printed unscaled, so they must already be percentages: 97 gives 97%,
    // 0.97 would give 1%.
    std::string out = format("%s  •  %.1f Hz  •  zakres %.0f%%  •  wybieg %.0f%%", str(r, "source").c_str(),
                             num(r, "hz"), num(r, "coverage"), num(r, "coast_coverage"));
    if (cur->profile && num(*cur->profile, "detected_end_rpm") > 0)
        out += format("  •  koniec %.0f RPM", num(*cur->profile, "detected_end_rpm"));
    if (cur->demo) out = "DEMO | " + out;
    // Current minus reference: 150 KM against 140 gives 10.0, a weaker run a negative number.
    if (ref)
        out += format(" | Δ %.1f KM / %.1f Nm (sprawdź zgodność warunków)", num(r, "peak_hp") - num(*ref, "peak_hp"),
                      num(r, "peak_nm") - num(*ref, "peak_nm"));
    return out;
}

Overlay updateOverlay(const OverlayInputs& in) {
    Overlay o;
    if (in.capture == CaptureState::coasting) {
        o.text = "WYBIEG";
        o.sub = format("%02d s", coastSeconds(in.coastRemaining));
        // Changes every half second: 1200 ms gives 2, even; 1700 ms gives 3, odd.
        o.color = (in.unixMillis / 500) % 2 == 0 ? kCoastRedEven : kCoastRedOdd;
    } else if (in.countdown) {
        o.text = in.countdownText;
        o.color = in.textColor;
    } else if (in.beforeGoDeadline && (in.capture == CaptureState::armed || in.capture == CaptureState::recording)) {
        o.text = "GO!";
        o.color = kGoGreen;
    }
    return o;
}

std::vector<std::pair<Ctl, bool>> enablingTable(const EnableInputs& in) {
    bool idle = !in.busy;
    std::vector<std::pair<Ctl, bool>> t;
    t.emplace_back(Ctl::Report, in.currentRun && idle && !in.exportRunning);
    for (Ctl id : {Ctl::Catalog, Ctl::Arm, Ctl::Stock, Ctl::Modified, Ctl::ConnectConfigure, Ctl::Disconnect, Ctl::ConnectPlain, Ctl::Vehicle, Ctl::Comparison, Ctl::Mass, Ctl::GearSpeed, Ctl::Gear, Ctl::Drive, Ctl::AutoEnd, Ctl::StartRpm, Ctl::EndRpm, Ctl::RunKind, Ctl::Coast, Ctl::Advanced, Ctl::AutoWeather, Ctl::InstallUpdate, Ctl::Contact})
        t.emplace_back(id, idle);
    // Walks the ids from Cda to Smoothing inclusive, so a control given an id in that range falls
    // under this rule as well.
    for (int i = 0; i <= Ctl::Smoothing - Ctl::Cda; ++i) t.emplace_back(Ctl::Cda + i, idle);
    for (Ctl id : {Ctl::Temperature, Ctl::Pressure, Ctl::Wind}) t.emplace_back(id, idle && in.manualWeather);
    t.emplace_back(Ctl::ManualWeather, idle);
    t.emplace_back(Ctl::DiagnosticsExport, idle);
    // EndRpm already stands in the list above with idle alone; this entry must come after it, or
    // autoEnd would leave the field enabled.
    t.emplace_back(Ctl::EndRpm, idle && !in.autoEnd);
    t.emplace_back(Ctl::ConnectGps, idle && !in.online);
    // The one entry that is on while busy; the others all require idle.
    t.emplace_back(Ctl::StopCancel, in.busy);
    t.emplace_back(Ctl::RunName, idle && !in.timingRunning);
    bool card = in.currentRun && idle && !in.currentDemo;
    t.emplace_back(Ctl::ToSave, card);
    t.emplace_back(Ctl::SaveVehicleRun, card);
    return t;
}

std::vector<std::pair<Ctl, bool>> enabledControls(const EnableInputs& in) {
    std::vector<std::pair<Ctl, bool>> out;
    for (auto [id, on] : enablingTable(in)) {
        // An id met again changes its state but keeps its first place: EndRpm on, then off, leaves
        // one entry, off.
        auto it = std::find_if(out.begin(), out.end(), [id](const auto& e) { return e.first == id; });
        if (it == out.end())
            out.emplace_back(id, on);
        else
            it->second = on;
    }
    return out;
}

}  // namespace vt::view
