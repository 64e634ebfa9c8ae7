/*
 * Checks how runs are classed and which two may be shown side by side. kindName gives the display
 * name, caddyDemoVariant recognises the built-in demo runs, and comparisonPair and displayPair
 * take two runs in either order and return them in a fixed one. The helpers build runs as plain
 * JSON fields, since the rules tested here read only those.
 */
#include <gtest/gtest.h>

#include "store/kinds.h"

namespace vt {
namespace {

// Two points are enough for the curve to count as drawable; the last test swaps in an empty list
// for the opposite case.
Json drawableCurve() {
    return Json::array({Json{{"rpm", 2000}, {"hp", 50}, {"nm", 180}}, Json{{"rpm", 2050}, {"hp", 52}, {"nm", 181}}});
}

// The id is passed as Json so that tests can use 4, 4.0, 0 and null, which the pairing rules treat
// differently.
Run measured(const char* label, Json vehicleId) {
    Run r;
    r.fields = {{"label", label}, {"demo", false}, {"vehicle_id", vehicleId},
                {"profile", Json::object()}, {"result", {{"curve", drawableCurve()}}}};
    return r;
}

// The label is BASE on purpose. If the label were looked at before the demo flag, these runs would
// be named SERIA.
Run demoRun(const char* preset, const char* variant) {
    Run r;
    r.fields = {{"label", "BASE"}, {"demo", true}, {"vehicle_id", nullptr},
                {"profile", {{"demo_preset", preset}, {"demo_variant", variant}}},
                {"result", {{"curve", drawableCurve()}}}};
    return r;
}

TEST(Kinds, KindNameByTheFirstRuleThatApplies) {
    EXPECT_EQ(kindName(nullptr), "—");
    // The demo rows come first because that rule wins over the label. Labels are matched by their
    // beginning and without regard to case, so "mOdified" is MOD, but " BASE" with its leading
    // space and the short "BAS" fall through to TEST.
    struct Case {
        vt::Run run;
        const char* kind;
    } cases[] = {
        {demoRun(kCaddyDemoPreset, "stock"), "DEMO SERIA"},
        {demoRun(kCaddyDemoPreset, "stage1"), "DEMO STAGE 1"},
        {demoRun(kCaddyDemoPreset, "stage2"), "DEMO"},
        {demoRun("golf-2010", "stock"), "DEMO"},
        {measured("BASE", 1), "SERIA"},
        {measured("base run", 1), "SERIA"},
        {measured("SERIA", 1), "SERIA"},
        {measured("Seria 2", 1), "SERIA"},
        {measured("MOD", 1), "MOD"},
        {measured("mOdified", 1), "MOD"},
        {measured("Test", 1), "TEST"},
        {measured("", 1), "TEST"},
        {measured(" BASE", 1), "TEST"},
        {measured("BAS", 1), "TEST"},
    };
    for (const auto& c : cases) EXPECT_EQ(kindName(&c.run), c.kind) << c.run.fields.dump();
    vt::Run noLabel;
    // A run without any fields is still a run and gets TEST; the dash is kept for a null pointer.
    EXPECT_EQ(kindName(&noLabel), "TEST");
}

TEST(Kinds, DemoVariantNeedsTheDemoFlagAndThePreset) {
    EXPECT_EQ(caddyDemoVariant(demoRun(kCaddyDemoPreset, "stock")), "stock");
    EXPECT_EQ(caddyDemoVariant(demoRun(kCaddyDemoPreset, "stage1")), "stage1");
    EXPECT_FALSE(caddyDemoVariant(demoRun("other", "stock")));
    // Unlike labels, the variant is matched with exact case.
    EXPECT_FALSE(caddyDemoVariant(demoRun(kCaddyDemoPreset, "STOCK")));
    vt::Run notDemo = demoRun(kCaddyDemoPreset, "stock");
    notDemo.fields["demo"] = "true";  // only the boolean counts
    EXPECT_FALSE(caddyDemoVariant(notDemo));
}

TEST(Kinds, ComparisonPairIsStockThenModOfOneCard) {
    // One id is 4 and the other 4.0: the card is compared by value, so a number read back as a
    // double still pairs.
    vt::Run base = measured("BASE", 4), mod = measured("MOD", 4.0), mod2 = measured("MOD-2", 5);
    vt::Run base0 = measured("BASE", 0), mod0 = measured("MOD", 0), baseNull = measured("BASE", nullptr),
        modNull = measured("MOD", nullptr), base2 = measured("SERIA", 4), test = measured("Test", 4);
    auto p = comparisonPair(&base, &mod);
    ASSERT_TRUE(p);
    // The result holds the caller's own pointers, so the runs must outlive the pair.
    EXPECT_EQ(p->first, &base);
    EXPECT_EQ(p->second, &mod);
    auto q = comparisonPair(&mod, &base);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->first, &base);
    EXPECT_EQ(q->second, &mod);

    // The refusals in turn: a null on either side, different cards, id 0 and null id, which do not
    // count as a shared card, two stock runs, a run with itself, and a TEST run.
    std::pair<const vt::Run*, const vt::Run*> none[] = {
        {&base, nullptr}, {nullptr, &mod}, {&base, &mod2}, {&base0, &mod0}, {&baseNull, &modNull},
        {&base, &base2}, {&mod, &mod}, {&base, &test},
    };
    for (auto [a, b] : none) EXPECT_FALSE(comparisonPair(a, b));
}

TEST(Kinds, DemoRunsPairOnlyWithTheOtherVariant) {
    vt::Run stock = demoRun(kCaddyDemoPreset, "stock"), stage1 = demoRun(kCaddyDemoPreset, "stage1"),
        other = demoRun("x", "stage1"), real = measured("MOD", 4);
    for (auto [a, b] : {std::pair{&stock, &stage1}, std::pair{&stage1, &stock}}) {
        auto p = comparisonPair(a, b);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->first, &stock);
        EXPECT_EQ(p->second, &stage1);
    }
    EXPECT_FALSE(comparisonPair(&stock, &stock));
    EXPECT_FALSE(comparisonPair(&stock, &other));
    // A demo run never compares with a measured one here; that mix is left to displayPair.
    EXPECT_FALSE(comparisonPair(&stock, &real));
    EXPECT_FALSE(comparisonPair(&real, &stage1));
}

TEST(Kinds, DisplayPairPutsTheModelFirstThenFallsBackToComparison) {
    vt::Run model = demoRun(kCaddyDemoPreset, "stage1"), real = measured("BASE", 3), mod = measured("MOD", 3);
    for (auto [a, b] : {std::pair{&model, &real}, std::pair{&real, &model}}) {
        auto p = displayPair(a, b);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->first, &model);
        EXPECT_EQ(p->second, &real);
    }
    // With no model among the two, the comparison rule decides, and it puts the stock run first
    // even though it was passed second.
    auto c = displayPair(&mod, &real);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->first, &real);
    EXPECT_EQ(c->second, &mod);
    // A model whose curve cannot be drawn is no mixed pair, and no comparison.
    vt::Run flat = model;
    flat.fields["result"]["curve"] = Json::array();
    EXPECT_FALSE(displayPair(&flat, &real));
}

}  // namespace
}  // namespace vt
