#include "capture/gps.h"

#include <algorithm>
#include <cmath>

#include "model/polish_count.h"
#include "model/profile.h"
#include "rava/median.h"

namespace vt {

namespace {

// Stream times are iTOW / 1000 or UTC seconds; a difference such as
// 10.6 - 10.0 comes out a hair below 0.6 in binary. The thresholds below are
// meant on the receiver's millisecond grid, so a difference that misses one
// by less than a nanosecond has reached it.
constexpr double kTimeSlack = 1e-9;

bool reached(double elapsed, double threshold) { return elapsed + kTimeSlack >= threshold; }

// Least-squares slope of v against t over [b, e), t taken from the first
// sample so large stream clocks do not eat the precision.
double slope(const Samples& raw, std::size_t b, std::size_t e) {
    double n = static_cast<double>(e - b);
    double st = 0, sv = 0, stt = 0, stv = 0;
    double t0 = raw[b].t;
    for (std::size_t i = b; i < e; ++i) {
        double t = raw[i].t - t0, v = raw[i].v;
        st += t;
        sv += v;
        stt += t * t;
        stv += t * v;
    }
    double den = n * stt - st * st;
    if (den <= 0) return 0;
    return (n * stv - st * sv) / den;
}

}  // namespace

gps::gps(CaptureHooks h, MonoClock c) : hooks(std::move(h)), clock(std::move(c)) {}


bool gps::busy() const { return captureInProgress(capture); }

void gps::ended(bool stored) {
    if (captureEnded && !raw.empty()) captureEnded(stored);
}

void gps::fail(const std::string& why) {
    capture = CaptureState::failed;
    message = why;
    ended(false);
}

bool gps::alive(MonoTime now) const {
    return lastArrival && now - *lastArrival <= std::chrono::seconds(2);
}

void gps::closeLink() {
    if (performance.running) performance.stop("Przerwano: GPS rozłączony");
    ++generation;
    if (portHandle) {
        // The reader task's pending read fails on the closed handle and the
        // task ends; the new generation keeps it from delivering anything.
        portHandle->Close();
        portHandle.reset();
    }
    link = "offline";
    latest.reset();
    recent.clear();
    lastArrival.reset();
    ready = false;
    behind_.clear();
    gate.restart();
    bytesIn = framesRejected = bytesAtSample = rejectedAtSample = 0;
    lastBytes.reset();
    connectedAt.reset();
}

void gps::close() {
    if (capture == CaptureState::recording || capture == CaptureState::coasting) ended(false);
    closeLink();
    capture = CaptureState::idle;
    runId = 0;
}

void gps::linkLost(const std::string& readError) {
    if (capture != CaptureState::recording && capture != CaptureState::coasting) {
        close();
        message = readError;
        return;
    }
    if (capture == CaptureState::recording) {
        fail("Utrata sygnału GPS");
        curve.clear();
    } else {
        finish();
    }
    // "failed" or "done" stays, with its message and run id, for the status
    // display and the take-over of a stored run.
    closeLink();
}

Status gps::arm(const Json& params, const std::string& runLabel) {
    if (link != "online") return vt::fail("Podłącz GPS");
    if (busy()) return vt::fail("Pomiar trwa");
    auto p = checkProfile(params);
    if (!p) return std::unexpected(p.error());
    return arm(*p, runLabel);
}

Status gps::arm(const CheckedProfile& checked, const std::string& runLabel) {
    if (link != "online") return vt::fail("Podłącz GPS");
    if (busy()) return vt::fail("Pomiar trwa");
    Json prof = checked.record();
    if (checked.values().autoEnd) prof["end_rpm"] = kAutoEndRpm;
    // Left over from the run this form (or a card made from it) was filled
    // from: a new capture is not a recomputation, so it has no source run, no
    // mass or grade it replaced and no grade of its own measuring, and it has
    // not been corrected for weather yet. The grade value itself stays: it is
    // the road's, as typed or as last measured.
    // Nor is it the log an imported run came from.
    for (const char* k : {"original_run_id", "previous_mass", "previous_grade", "grade_source", "grade_uncertainty",
                          "weather_heading_ok", "weather_alt_ok", "log_sha256"})
        prof.erase(k);
    profile = std::move(prof);
    values = checked.values();
    if (values.autoEnd) values.endRpm = kAutoEndRpm;
    label = runLabel;
    capture = CaptureState::armed;
    recent.clear();
    raw.clear();
    curve.clear();
    result = Json();
    runId = 0;
    ready = false;
    message.clear();
    endTime = -1;
    gate.resetCount();
    return {};
}

void gps::sample(const Sample& s) {
    double t = s.t;
    if (latest && latest->sourceText() != s.sourceText()) {
        // Times of UBX (GPS week) and NMEA (UTC) streams do not line up, so
        // nothing recorded so far can be continued with the new source.
        recent.clear();
        if (busy()) fail("Zmiana protokołu GPS");
        latest.reset();
        behind_.clear();
    }
    // A time that is not a number would be a latest sample no later sample
    // can follow: the link would look alive and take nothing. The gate drops
    // it, and every other value no road car gives.
    if (latest && physical(s) && t < latest->t) {
        behind(s);  // held back, or taken with the new time base
        return;
    }
    if (!behind_.empty()) {
        // The old clock goes on: what was behind it was stray epochs.
        gate.count(behind_.size());
        behind_.clear();
    }
    if (!gate.accept(s)) return;
    latest = s;
    bytesAtSample = bytesIn;
    rejectedAtSample = framesRejected;
    lastArrival = clock();
    if (performance.running) performance.sample(s);
    recent.push_back(s);

    if (!profile.is_object()) return;
    double v = s.v;
    double r = values.rpmAt(v);
    bool good = quality(s);

    if (capture == CaptureState::armed) {
        if (!good) {
            ready = false;
            recent.clear();
            return;
        }
        if (recent.size() > 1 && t - recent[recent.size() - 2].t > kMaxArmedGap) {
            ready = false;
            recent.clear();
            recent.push_back(s);
        }
        double startRpm = values.startRpm;
        if (r < startRpm - 100) ready = true;
        if (ready && r >= startRpm && recent.size() >= 7) {
            const Sample& p = recent[recent.size() - 6];
            double dt = t - p.t;
            if (dt > 0 && (v - p.v) / dt > 0.25) {
                capture = CaptureState::recording;
                std::size_t n = std::min(kPreTrigger, recent.size());
                raw.assign(recent.end() - static_cast<std::ptrdiff_t>(n), recent.end());
                startTime = t;
                endTime = -1;
            }
        }
        return;
    }

    if (capture == CaptureState::recording) {
        raw.push_back(s);
        if (raw.size() % 10 == 0 && hooks.calculate) {
            auto preview = hooks.calculate(raw, values, false);
            if (preview) curve = std::move(*preview);
        }
        if (values.autoEnd) {
            if (declining(raw)) {
                auto st = autoStop();
                if (!st) {
                    fail(st.error().message);
                    curve.clear();
                }
            } else if (t - startTime > kRecordLimit || r >= kRpmSafetyLimit) {
                fail("Limit bezpieczeństwa rejestracji — brak wykrycia końca");
                curve.clear();
            }
            return;
        }
        if (good && r >= values.endRpm && endTime < 0) endTime = t;
        bool complete = (endTime >= 0 && reached(t - endTime, values.smoothingS * 0.5 + 0.1)) ||
                        t - startTime > kRecordLimit;
        if (!complete) return;
        if (values.coast && endTime >= 0) {
            capture = CaptureState::coasting;
            endTime = t;
        } else {
            finish();
        }
        return;
    }

    if (capture == CaptureState::coasting) {
        Sample c = s;
        c.setPhase(reached(t - endTime, kTransition) ? "coast" : "transition");
        raw.push_back(std::move(c));
        if (reached(t - endTime, kCoastDuration)) finish();
    }
}

bool gps::behind(const Sample& s) {
    // Consistent means rising with the steps of a stream: a gap or a step
    // back starts the count again from this sample.
    if (!behind_.empty() && !(s.t > behind_.back().t && s.t - behind_.back().t <= kNewTimeBase)) {
        gate.count(behind_.size());
        behind_.clear();
    }
    behind_.push_back(s);
    if (behind_.back().t - behind_.front().t + kTimeSlack < kNewTimeBase) return false;
    newTimeBase();
    return true;
}

void gps::newTimeBase() {
    // The stream the capture knew has ended as a silent receiver ends it: a
    // pull fails (its samples stay for the recovery file), a coast-down is
    // finished with what it has, an armed capture waits again.
    if (capture == CaptureState::recording) {
        fail(kClockBackText);
        curve.clear();
    } else if (capture == CaptureState::coasting) {
        finish();
    } else if (capture == CaptureState::armed) {
        ready = false;
    }
    notice = kClockBackText;
    Samples taken = std::move(behind_);
    behind_.clear();
    latest.reset();
    recent.clear();
    gate.restart();
    for (const Sample& x : taken) sample(x);
}

bool gps::declining(const Samples& raw) {
    std::size_t n = raw.size();
    if (n < 12) return false;
    double a = raw.back().t;
    std::size_t w = 0;
    for (std::size_t i = n; i-- > 0;) {
        if (raw[i].t <= a - 1) {
            w = i;
            break;
        }
    }
    if (a - raw[w].t < 0.98) return false;
    for (std::size_t i = w; i < n; ++i) {
        if (!quality(raw[i])) return false;
        if (i > w) {
            double dt = raw[i].t - raw[i - 1].t;
            if (!(dt > 0) || dt > 0.16) return false;
        }
    }
    std::size_t split = n;
    for (std::size_t i = w; i < n; ++i) {
        if (raw[i].t >= a - 0.5) {
            split = i;
            break;
        }
    }
    if (split - w < 5 || n - split < 5) return false;
    return slope(raw, w, split) < -0.055 && slope(raw, split, n) < -0.055 && slope(raw, w, n) < -0.1;
}

Status gps::autoStop() {
    std::size_t n = raw.size();
    if (n < 12) return vt::fail("Za krótki pomiar");
    double tLast = raw.back().t;
    std::optional<std::size_t> peak;
    double vPeak = 0;
    for (std::size_t j = 2; j + 3 <= n; ++j) {
        const Sample& c = raw[j];
        if (c.t < tLast - 3 || c.t < startTime || !quality(c)) continue;
        double sum = 0;
        bool ok = true;
        for (std::size_t k = j - 2; k <= j + 2; ++k) {
            if (!quality(raw[k])) {
                ok = false;
                break;
            }
            sum += raw[k].v;
        }
        if (!ok) continue;
        double avg = sum / 5;
        if (!peak || avg > vPeak) {
            peak = j;
            vPeak = avg;
        }
    }
    if (!peak) return vt::fail("Nie wykryto poprawnego końca przyspieszania");
    double tPeak = raw[*peak].t;
    double startRpm = values.startRpm;
    if (tPeak - startTime < 2 || values.rpmAt(vPeak) - startRpm < 600)
        return vt::fail("Za krótki pomiar automatyczny (min. 2 s i 600 RPM)");
    double limit = tPeak - 0.5 * values.smoothingS - 0.12;
    double endRpm = 0;
    for (std::size_t i = *peak + 1; i-- > 0;) {
        if (raw[i].t <= limit && quality(raw[i])) {
            endRpm = 50 * std::floor(values.rpmAt(raw[i].v) / 50);
            break;
        }
    }
    if (endRpm - startRpm < 500) return vt::fail("Za mały użyteczny zakres RPM");
    profile["end_rpm"] = endRpm;
    values.endRpm = endRpm;
    profile["detected_end_rpm"] = vt::round(0, values.rpmAt(vPeak));
    profile["end_detection"] = "sustained_deceleration";
    for (std::size_t i = *peak + 1; i < n; ++i) raw[i].setPhase("transition");
    endTime = tLast;
    if (values.coast)
        capture = CaptureState::coasting;
    else
        finish();
    return {};
}

void gps::finish() {
    // Without a profile there is nothing a run could be computed with.
    if (!profile.is_object()) return;
    if (hooks.applyRunWeather) hooks.applyRunWeather(profile, raw);
    if (!hooks.analyze || !hooks.save) {
        fail("Brak bazy pomiarów");
        curve.clear();
        return;
    }
    auto res = hooks.analyze(raw, profile, true);
    if (!res) {
        fail(res.error().message);
        curve.clear();
        return;
    }
    // The result says how many samples were not a road car's and dropped.
    if (gate.dropped() > 0 && res->record.is_object()) res->record["dropped_samples"] = gate.dropped();
    auto id = hooks.save(profile, raw, res->record, label, false);
    if (!id) {
        // The run is not in the database, so its result must not look as if
        // it were: the curve stays the last preview.
        fail(id.error().message);
        return;
    }
    runId = *id;
    result = std::move(res->record);
    curve = std::move(res->curve);
    capture = CaptureState::done;
    ended(true);
}

Json StatusSnapshot::record() const {
    Json st = fields;
    st["curve"] = curveToJson(*curve);
    st["result"] = *result;
    return st;
}

Json gps::status() { return snapshot().record(); }

StatusSnapshot gps::snapshot() {
    MonoTime now = clock();
    bool live = alive(now);
    if (!live) {
        if (capture == CaptureState::armed) {
            ready = false;
            recent.clear();
        } else if (capture == CaptureState::coasting) {
            finish();
        } else if (capture == CaptureState::recording) {
            fail("Utrata sygnału GPS");
            curve.clear();
        }
    }
    double hz = 0;
    if (live && recent.size() > 1) {
        std::vector<double> dts;
        std::size_t from = recent.size() > 30 ? recent.size() - 30 : 1;
        for (std::size_t i = from; i < recent.size(); ++i) {
            double d = recent[i].t - recent[i - 1].t;
            if (d > 0) dts.push_back(d);
        }
        if (!dts.empty()) hz = vt::round(1, 1 / median(std::move(dts)));
    }
    Json st = Json::object();
    st["state"] = link;
    st["port"] = port;
    st["error"] = message;
    st["info"] = info;
    st["acks"] = Json(acks);
    st["latest"] = live && latest ? sampleToJson(*latest) : Json();
    st["hz"] = hz;
    st["capture"] = captureStateName(capture);
    st["ready"] = ready;
    st["run_id"] = runId > 0 ? Json(runId) : Json();
    st["raw_count"] = raw.size();
    bool showRpm = live && profile.is_object() && (capture == CaptureState::armed || capture == CaptureState::recording) && latest &&
                   quality(*latest);
    st["rpm"] = showRpm ? Json(values.rpmAt(latest->v)) : Json();
    st["coast_remaining"] = coastRemaining(endTime, latest ? latest->t : 0);
    // The preview curve is a few thousand plain values: one copy of them is
    // cheap, their JSON form on every tick would not be.
    return StatusSnapshot{std::move(st), result, SharedCurve(curve)};
}

void gps::deliver(const std::vector<Record>& records) {
    for (const Record& r : records) {
        if (const auto* in = std::get_if<InfoRecord>(&r)) {
            info = in->info;
        } else if (std::holds_alternative<AckRecord>(r)) {
            acks.push_back(recordToJson(r));
            if (acks.size() > kAckKeep) acks.erase(acks.begin(), acks.end() - static_cast<std::ptrdiff_t>(kAckKeep));
        } else {
            sample(std::get<Sample>(r));
        }
    }
}

void gps::traffic(std::size_t bytes, std::uint64_t rejectedTotal, MonoTime now) {
    bytesIn += bytes;
    framesRejected = rejectedTotal;
    lastBytes = now;
}

std::string gps::linkNote(MonoTime now) const {
    if (link != "online") return {};
    auto since = lastArrival ? lastArrival : connectedAt;
    if (!since || now - *since <= kLinkSilence) return {};
    std::uint64_t bytes = bytesIn - bytesAtSample, rejected = framesRejected - rejectedAtSample;
    if (!lastBytes || now - *lastBytes > kLinkSilence || bytes == 0) return kNoDataText;
    return std::string(kNoFrameText) + ": odebrano " + polishCount(bytes, "bajt", "bajty", "bajtów") + ", odrzucono " +
           polishCount(rejected, "ramkę", "ramki", "ramek");
}

double coastRemaining(double start, double now) {
    return std::max(0.0, std::min(kCoastDuration, kCoastDuration - (now - start)));
}

int coastSeconds(double x) { return static_cast<int>(std::ceil(std::max(0.0, std::min(kCoastDuration, x)))); }

}  // namespace vt
