#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/profile.h"
#include "rava/analyze.h"
#include "rava/directions.h"
#include "rava/grade_revision.h"
#include "rava/quality_report.h"
#include "rava/road_grade.h"
#include "rava/standard_air.h"
#include "rava/uncertainty.h"
#include "vehsim/vehicle_sim.h"

namespace {

using vt::AirStandard;
using vt::Json;
using RunRec = vt::Run;
using vt::sim::VehicleSim;

// ---------------------------------------------------------------------------
// Standard air. The expected factors are worked by hand from each standard's
// formula (see standard_air.h), not by the code under test.

TEST(StandardAir, Din70020WorkedExamples) {
    struct Case {
        double t, p, cf;
    };
    const Case cases[] = {
        {20, 1013, 1.0},
        // 1013/990 = 1.023232; √(303/293) = 1.016922; product 1.040547.
        {30, 990, 1.040547},
        // 1013/1030 = 0.983495; √(273/293) = 0.965270; product 0.949336.
        {0, 1030, 0.949336},
        // 1013/1040 = 0.974038; √(263/293) = 0.947427; product 0.922827.
        {-10, 1040, 0.922827},
    };
    for (const Case& c : cases) EXPECT_NEAR(vt::din70020Factor(c.t, c.p), c.cf, 2e-6) << c.t << " " << c.p;
}

TEST(StandardAir, SaeJ1349WorkedExamples) {
    struct Case {
        double t, pd, cf;
    };
    const Case cases[] = {
        {25, 99, 1.0},
        // 99/95 = 1.042105; √(308/298) = 1.016639; 1.18 × 1.059446 − 0.18 = 1.070146.
        {35, 95, 1.070146},
        // 99/101 = 0.980198; √(283/298) = 0.974509; 1.18 × 0.955212 − 0.18 = 0.947150.
        {10, 101, 0.947148},
    };
    for (const Case& c : cases) EXPECT_NEAR(vt::saeJ1349Factor(c.t, c.pd), c.cf, 3e-6) << c.t << " " << c.pd;
    // Saturation vapour pressure at 25 °C: 6.1094 × e^(17.625·25/268.04) = 31.617 hPa.
    EXPECT_NEAR(vt::saturationVapourHpa(25), 31.617, 0.001);
    EXPECT_NEAR(vt::saturationVapourHpa(0), 6.1094, 1e-9);
}

TEST(StandardAir, CorrectionOfARunWithAndWithoutHumidity) {
    Json result = {{"peak_hp", 150.0}, {"peak_nm", 250.0}};
    // 25 °C, 1000 hPa, 50 %: vapour 15.809 hPa, dry 98.419 kPa, cf 1.006964.
    Json humid = {{"temp", 25}, {"pressure", 1000}, {"humidity", 50}, {"weather_source", "Ręczne"}};
    auto sae = vt::airCorrection(AirStandard::SaeJ1349, humid, result);
    ASSERT_TRUE(sae) << sae.error().message;
    EXPECT_TRUE(sae->humidityKnown);
    EXPECT_NEAR(sae->dryPressureHpa, 984.191, 0.001);
    EXPECT_NEAR(sae->factor, 1.006964, 2e-6);
    EXPECT_NEAR(sae->peakHp, 150 * 1.006964, 1e-3);
    EXPECT_NEAR(sae->peakNm, 250 * 1.006964, 1e-3);
    EXPECT_TRUE(sae->notes.empty());
    // DIN 70020 takes the total pressure and no humidity: 1013/1000 × √(298/293).
    auto din = vt::airCorrection(AirStandard::Din70020, humid, result);
    ASSERT_TRUE(din);
    EXPECT_NEAR(din->factor, 1.013 * std::sqrt(298.0 / 293), 1e-9);

    // Without a humidity SAE assumes the reference 1 kPa of vapour, and says so.
    Json dry = {{"temp", 25}, {"pressure", 1000}, {"pressure_source", "model"}};
    auto assumed = vt::airCorrection(AirStandard::SaeJ1349, dry, result);
    ASSERT_TRUE(assumed);
    EXPECT_FALSE(assumed->humidityKnown);
    EXPECT_NEAR(assumed->factor, vt::saeJ1349Factor(25, 99), 1e-12);
    ASSERT_EQ(assumed->notes.size(), 2u);
    EXPECT_EQ(assumed->notes[0].rfind("wilgotność nieznana", 0), 0u);
    EXPECT_EQ(assumed->notes[1], "ciśnienie modelowe 1013 hPa — przeliczenie orientacyjne");

    for (const Json& bad : {Json{{"pressure", 1000}}, Json{{"temp", 20}, {"pressure", "1000"}},
                            Json{{"temp", 20}, {"pressure", 400}}}) {
        auto c = vt::airCorrection(AirStandard::Din70020, bad, result);
        ASSERT_FALSE(c) << bad.dump();
        EXPECT_EQ(c.error().message, "Brak temperatury lub ciśnienia przejazdu — bez przeliczenia do warunków normalnych");
    }
    EXPECT_STREQ(vt::airStandardName(AirStandard::Din70020), "DIN 70020");
    EXPECT_STREQ(vt::airStandardName(AirStandard::SaeJ1349), "SAE J1349");
}

// ---------------------------------------------------------------------------
// Runs on graded roads. The profile says 0 % (as a driver types it) while the
// road climbs or falls.

struct Drive {
    double road = 0;      // true grade, %
    double heading = 0;   // degrees
    std::uint64_t seed = 1;
    double mass = 1400;
    bool coast = false;
    bool noisy = true;
};

VehicleSim simulate(const Drive& d) {
    vt::sim::Car car;
    car.mass = d.mass;
    car.road = {{0, d.road}};
    vt::sim::Drive drv;
    drv.rateHz = 25;
    // Without a coast-down: one on the same hill would measure the slope
    // with the rest of the road load and hide what the grade does.
    drv.coast = d.coast;
    vt::sim::Gnss g = d.noisy ? vt::sim::ubloxAt25Hz(d.seed) : vt::sim::Gnss{};
    g.heading = d.heading;
    return VehicleSim(car, drv, g);
}

RunRec storedRun(const VehicleSim& sim, int id, const std::string& created = "2026-06-01 10:00:00") {
    auto prof = vt::profile(sim.profile());
    auto res = vt::asRecord(vt::analyze(sim.capturedRaw(), *prof, true));
    EXPECT_TRUE(res) << res.error().message;
    RunRec r;
    r.fields = Json{{"id", id},       {"vehicle_id", 7}, {"label", "BASE"},  {"demo", false},
                    {"created", created}, {"profile", *prof}, {"result", res ? *res : Json::object()}};
    r.raw = sim.capturedRaw();
    return r;
}

double truePeak(const VehicleSim& sim, const Json& result) {
    double best = 0;
    for (const Json& p : result["curve"]) best = std::max(best, sim.truePowerKM(vt::num(p, "rpm")));
    return best;
}

TEST(GradeRevision, MeasuredGradeBringsThePeakBackToTheEngine) {
    VehicleSim sim = simulate({3.0, 0, 2});
    RunRec run = storedRun(sim, 5);
    const Json before = run.record();
    auto rev = vt::gradeRevisedRun(&run);
    ASSERT_TRUE(rev) << rev.error().message;
    EXPECT_NEAR(vt::num(rev->profile, "grade"), 3.0, 0.3);
    EXPECT_EQ(vt::num(rev->profile, "previous_grade"), 0);
    EXPECT_EQ(rev->profile["original_run_id"], 5);
    EXPECT_EQ(rev->profile["grade_source"], "GNSS: prędkość pionowa");
    EXPECT_GT(vt::num(rev->profile, "grade_uncertainty"), 0);
    // Uphill typed as flat reads low; with the measured grade the peak is
    // back within a percent of the simulated engine.
    double truth = truePeak(sim, rev->result);
    double stored = vt::num(run.result(), "peak_hp"), revised = vt::num(rev->result, "peak_hp");
    EXPECT_LT(stored, truth * 0.95);
    EXPECT_NEAR(revised / truth, 1, 0.01);
    EXPECT_EQ(run.record(), before);  // nothing of the stored run changes

    // Through revisedRun with a mass as well: both apply, the mass keys as a
    // mass revision writes them.
    auto both = vt::revisedRun(&run, false, 1450, 0, vt::GradeChoice::Measured);
    ASSERT_TRUE(both) << both.error().message;
    EXPECT_EQ(vt::num(both->profile, "mass"), 1450);
    EXPECT_EQ(both->profile["original_run_id"], 5);
    EXPECT_NEAR(vt::num(both->profile, "grade"), vt::num(rev->profile, "grade"), 1e-9);
    EXPECT_GT(vt::num(both->result, "peak_hp"), revised);
    auto plain = vt::revisedRun(&run, false, 1450, 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(vt::num(plain->profile, "grade"), 0);
    EXPECT_FALSE(plain->profile.contains("grade_source"));

    // No grade, no revision: the reason comes back.
    RunRec bare = run;
    for (auto& s : bare.raw) {
        s.clear(vt::Sample::kVd);
        s.clear(vt::Sample::kAlt);
    }
    auto none = vt::gradeRevisedRun(&bare);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "Brak prędkości pionowej i wysokości GNSS — nachylenia nie można zmierzyć");
    EXPECT_FALSE(vt::revisedRun(&bare, false, 1400, 0, vt::GradeChoice::Measured));
    EXPECT_EQ(vt::gradeRevisedRun(nullptr).error().message, "Brak pomiaru");
}

TEST(Directions, HeadingsAndOpposition) {
    EXPECT_TRUE(vt::oppositeHeadings(0, 180));
    EXPECT_TRUE(vt::oppositeHeadings(10, 220));   // 150° apart
    EXPECT_TRUE(vt::oppositeHeadings(350, 160));  // 170°, across north
    EXPECT_FALSE(vt::oppositeHeadings(0, 149));
    EXPECT_FALSE(vt::oppositeHeadings(90, 90));

    VehicleSim east = simulate({0, 90, 1});
    RunRec r = storedRun(east, 1);
    auto h = vt::runHeading(r);
    ASSERT_TRUE(h) << h.error().message;
    EXPECT_NEAR(*h, 90, 0.01);
    RunRec noHeading = r;
    for (auto& s : noHeading.raw) s.clear(vt::Sample::kHeading);
    EXPECT_EQ(vt::runHeading(noHeading).error().message,
              "Brak kursu GNSS w przejeździe — nie można dobrać jazdy w przeciwnym kierunku");
    RunRec winding = r;
    for (std::size_t i = 0; i < winding.raw.size(); ++i) winding.raw[i].heading = 90 + 60 * std::sin(i * 0.05);
    EXPECT_EQ(vt::runHeading(winding).error().message,
              "Kurs przejazdu niestały (zakręty) — nie można dobrać jazdy w przeciwnym kierunku");
}

TEST(Directions, ThereAndBackCancelTheSlope) {
    // North up a 2.5 % hill and back down it, typed as flat both times; a
    // quiet receiver, so what is left of the slope is the method's own.
    VehicleSim up = simulate({2.5, 0, 3, 1400, false, false}), down = simulate({-2.5, 180, 4, 1400, false, false});
    vt::Database db;
    RunRec a = storedRun(up, 1, "2026-06-01 10:00:00");
    RunRec b = storedRun(down, 2, "2026-06-01 10:04:00");
    RunRec side = storedRun(simulate({0, 90, 5}), 3, "2026-06-01 10:06:00");    // crossing road
    RunRec heavy = storedRun(simulate({-2.5, 180, 6, 1500}), 4, "2026-06-01 10:07:00");  // another mass
    RunRec later = storedRun(simulate({-2.5, 180, 7}), 5, "2026-06-01 13:30:00");  // hours later
    db.runs = {later, heavy, side, b, a};  // newest first
    auto p = vt::oppositeRun(&db.runs[4], db);
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_EQ(p->second->id(), 2);
    EXPECT_NEAR(p->headingFirst, 0, 0.01);
    EXPECT_NEAR(p->headingSecond, 180, 0.01);
    double hpA = vt::num(a.result(), "peak_hp"), hpB = vt::num(b.result(), "peak_hp");
    EXPECT_NEAR(p->meanHp, (hpA + hpB) / 2, 1e-9);
    EXPECT_NEAR(p->diffHp, hpA - hpB, 1e-9);
    EXPECT_LT(p->diffHp, -10);  // the climb read low, the descent high
    // The mean lands far closer to the engine than either direction alone.
    double truth = truePeak(up, a.result());
    EXPECT_LT(std::fabs(p->meanHp - truth), 0.2 * std::fabs(hpA - truth));
    // Each run's own interval is honest about a grade typed as 0; the pair's
    // mean carries a narrower one, as the slope cancels, and it holds the
    // engine's truth.
    double loA = 0, hiA = 0, loB = 0, hiB = 0;
    ASSERT_TRUE(vt::storedInterval(a.result(), "peak_hp", loA, hiA));
    ASSERT_TRUE(vt::storedInterval(b.result(), "peak_hp", loB, hiB));
    ASSERT_GT(p->meanHpHalfWidth, 0);
    EXPECT_LT(p->meanHpHalfWidth, std::min(hiA - loA, hiB - loB) / 2);
    EXPECT_LT(p->meanNmHalfWidth, vt::num(a.result(), "peak_nm"));
    EXPECT_LE(p->meanHp - p->meanHpHalfWidth, truth);
    EXPECT_GE(p->meanHp + p->meanHpHalfWidth, truth);
    // A run stored before intervals were kept pairs without one.
    RunRec oldA = a;
    oldA.fields["result"].erase("uncertainty");
    EXPECT_LT(vt::pairHalfWidth(oldA, b, "hp"), 0);

    // From the other side the same pair; the crossing run has none.
    auto back = vt::oppositeRun(&db.runs[3], db);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->second->id(), 1);
    EXPECT_EQ(vt::oppositeRun(&db.runs[2], db).error().message,
              "Brak przejazdu w przeciwnym kierunku (kurs 180° ± 30°) z tymi samymi parametrami");
    // A recomputed copy of the descent is the same drive, not a second partner.
    RunRec copy = b;
    copy.fields["id"] = 6;
    copy.fields["profile"]["original_run_id"] = 2;
    db.runs.insert(db.runs.begin(), copy);
    auto viaCopy = vt::oppositeRun(&db.runs[5], db);
    ASSERT_TRUE(viaCopy);
    EXPECT_EQ(viaCopy->second->id(), 6);  // the newest version of the drive

    auto pairs = vt::directionPairs(db);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first->id(), 1);
    EXPECT_EQ(pairs[0].second->id(), 6);
    EXPECT_EQ(vt::oppositeRun(nullptr, db).error().message, "Wybierz pomiar");
}

TEST(QualityDetails, RoadSectionFollowsTheUnchangedText) {
    VehicleSim up = simulate({3.0, 0, 8}), down = simulate({-3.0, 180, 9});
    vt::Database db;
    db.runs = {storedRun(down, 2, "2026-06-01 10:03:00"), storedRun(up, 1)};
    db.runs[1].fields["profile"]["humidity"] = 60;
    auto text = vt::qualityDetails(&db.runs[1], db);
    ASSERT_TRUE(text) << text.error().message;
    const std::string& t = *text;
    // The text as it always read, then the road.
    const std::string tail = "Porównuj przejazdy w obu kierunkach, przy tej samej masie i kalibracji RPM.";
    auto end = t.find(tail);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(t.find("\n\nDROGA (nachylenie zmierzone przez GNSS; nic nie zapisano)\n"), end + tail.size())
        << t.substr(end);
    auto at = t.find("\nNachylenie zmierzone: +");
    ASSERT_NE(at, std::string::npos) << t.substr(end);
    EXPECT_NEAR(std::stod(t.substr(at + 24, 5)), 3.0, 0.3) << t.substr(at, 40);
    EXPECT_NE(t.find("% (prędkość pionowa, próbek: "), std::string::npos) << t.substr(at, 100);
    EXPECT_NE(t.find("\nNachylenie w profilu: +0.00%\n"), std::string::npos);
    EXPECT_NE(t.find("\nZ nachyleniem zmierzonym: "), std::string::npos);
    EXPECT_NE(t.find("\nUWAGA: nachylenie zmierzone różni się od profilu o "), std::string::npos);
    EXPECT_NE(t.find("\nUWAGA: moc maksymalna z nachyleniem zmierzonym zmienia się o +"), std::string::npos);
    EXPECT_NE(t.find("\nOBA KIERUNKI (średnia znosi nachylenie i stały wiatr)\nPara: #1 (kurs 0°) i #2 (kurs 180°)\n"
                     "Średnia obu kierunków: "),
              std::string::npos)
        << t.substr(end);
    EXPECT_NE(t.find("\nRóżnica kierunków: -"), std::string::npos);
    EXPECT_NE(t.find("\nPrzedział 95% średniej: ± "), std::string::npos) << t.substr(end);
    // The interval of the run, its sources largest first, and what would
    // narrow it, after everything else.
    auto unc = t.find("\n\nNIEPEWNOŚĆ POMIARU (przedział 95%)\nMoc: ");
    ASSERT_NE(unc, std::string::npos) << t.substr(end);
    EXPECT_GT(unc, t.find("\nSAE J1349"));
    EXPECT_NE(t.find(" ± ", unc), std::string::npos);
    EXPECT_NE(t.find("\nUdział źródeł w niepewności mocy, od największego:\n• ", unc), std::string::npos);
    EXPECT_NE(t.find("\nCo zmniejszy niepewność:\n", unc), std::string::npos);
    EXPECT_NE(t.find("\nZważ auto: −", unc), std::string::npos) << t.substr(unc);
    EXPECT_NE(t.find(" KM niepewności\n", unc), std::string::npos);
    EXPECT_NE(t.find("\nWARUNKI NORMALNE (wykres i raport pokazują moc zmierzoną)\nWarunki przejazdu: 15.0 °C, 1013.0 "
                     "hPa, wilgotność 60%\n"),
              std::string::npos);
    EXPECT_NE(t.find("\nDIN 70020 (20 °C, 1013 hPa): współczynnik 0.9914 → "), std::string::npos) << t.substr(end);
    EXPECT_NE(t.find("\nSAE J1349 (25 °C, 99 kPa powietrza suchego): współczynnik "), std::string::npos);
    // A road that matches its profile raises no warning.
    vt::Database flat;
    VehicleSim level = simulate({0, 0, 10});
    flat.runs = {storedRun(level, 3)};
    auto calm = vt::qualityDetails(&flat.runs[0], flat);
    ASSERT_TRUE(calm);
    auto road = calm->find("\nDROGA");
    EXPECT_EQ(calm->find("UWAGA: nachylenie", road), std::string::npos);
    EXPECT_EQ(calm->find("UWAGA: moc maksymalna", road), std::string::npos);
    // A run stored before intervals were kept says so instead.
    flat.runs[0].fields["result"].erase("uncertainty");
    auto older = vt::qualityDetails(&flat.runs[0], flat);
    ASSERT_TRUE(older);
    EXPECT_NE(older->find("\nNIEPEWNOŚĆ POMIARU (przedział 95%)\nPomiar zapisany bez przedziału niepewności"),
              std::string::npos);
    EXPECT_NE(calm->find("Brak przejazdu w przeciwnym kierunku", road), std::string::npos);
    EXPECT_EQ(calm->find("Wybieg na tej samej drodze", road), std::string::npos);

    // With a coast-down on the same hill the measured load already holds the
    // slope: the peaks hardly move, and the page says why.
    vt::Database coasted;
    coasted.runs = {storedRun(simulate({3.0, 0, 11, 1400, true}), 4)};
    auto withCoast = vt::qualityDetails(&coasted.runs[0], coasted);
    ASSERT_TRUE(withCoast);
    road = withCoast->find("\nDROGA");
    EXPECT_NE(withCoast->find("\nUWAGA: nachylenie zmierzone różni się od profilu", road), std::string::npos);
    EXPECT_NE(withCoast->find("\nWybieg na tej samej drodze mierzy opory razem z nachyleniem (pokrycie ", road),
              std::string::npos)
        << withCoast->substr(road);
}

}  // namespace
