#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/json_io.h"
#include "store/number_canon.h"

namespace vt {
namespace {

// What the writer itself says: the text is what it makes of the double the
// text reads as.
bool writerSays(const std::string& text) {
    double d;
    auto r = std::from_chars(text.data(), text.data() + text.size(), d);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    char buf[32];
    char* e = formatJsonNumber(buf, d);
    return e && std::string(buf, e) == text;
}

// fractionCanon of a text as the scanner hands it over: the digits before
// and after the point, without the sign.
NumberCanon canonOf(const std::string& t) {
    std::size_t b = t[0] == '-' ? 1 : 0, dot = t.find('.');
    return fractionCanon(t.data() + b, dot - b, t.data() + dot + 1, t.size() - dot - 1);
}

// The texts fractionCanon is asked about: a fraction without exponent or
// trailing zero, at most 17 significant digits.
bool asked(const std::string& t) {
    if (t.find('.') == std::string::npos || t.find_first_of("eE") != std::string::npos || t.back() == '0') return false;
    int sig = 0;
    bool lead = true;
    for (char c : t) {
        if (c < '0' || c > '9') continue;
        if (c != '0') lead = false;
        if (!lead) ++sig;
    }
    return sig <= 17;
}

// The exact test against the writer, on the writer's own texts and on
// their near neighbours (a last digit off by one, a digit more or less, the
// 16- and 17-digit forms of the same double): every answer it gives must be
// the writer's, and it must rarely need to ask.
TEST(FractionCanon, AgreesWithTheWriterOnItsTextsAndTheirNeighbours) {
    std::mt19937_64 gen(20270103);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> values;
    for (int i = 0; i < 40000; ++i) {
        values.push_back(std::pow(10.0, -5 + 20 * unit(gen)));  // 1e-5 .. 1e15
        values.push_back(static_cast<double>(static_cast<long long>(unit(gen) * 1.8e9) - 9e8) * 1e-7);  // lat, lon
        values.push_back(std::round(unit(gen) * 5000) * 0.01 + 0.05);  // speeds, powers on a grid
        values.push_back(static_cast<double>(gen() >> 11) / 9007199254740992.0 * 1000);  // any 53 bits
        values.push_back(std::ldexp(1.0, static_cast<int>(unit(gen) * 66) - 16));  // powers of two
    }
    std::size_t yes = 0, no = 0, unsure = 0;
    auto judge = [&](const std::string& t) {
        if (!asked(t)) return;
        NumberCanon c = canonOf(t);
        if (c == NumberCanon::unsure) {
            ++unsure;
            return;
        }
        bool expected = writerSays(t);
        ASSERT_EQ(c == NumberCanon::yes, expected) << t;
        ++(expected ? yes : no);
    };
    for (double v : values) {
        if (!(v >= 1e-5 && v < 1e15)) continue;
        for (double x : {v, -v}) {
            char buf[40];
            std::string w(buf, formatJsonNumber(buf, x));
            judge(w);
            for (int prec : {15, 16, 17}) {
                int n = std::snprintf(buf, sizeof buf, "%.*g", prec, x);
                judge(std::string(buf, static_cast<std::size_t>(n)));
            }
            if (w.find('.') == std::string::npos) continue;
            std::string t = w;
            if (t.back() < '9') {
                ++t.back();
                judge(t);
            }
            t = w;
            if (t.back() > '1') {
                --t.back();
                judge(t);
            }
            judge(w + "1");
            judge(w + "9");
            if (w.size() > 2 && w[w.size() - 2] != '.') judge(w.substr(0, w.size() - 1));
        }
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(yes, 100000u);
    EXPECT_GT(no, 100000u);
    EXPECT_LT(unsure * 100, yes + no);
}

TEST(FractionCanon, TheEdgesTheWriterDecidesOtherwise) {
    struct Case {
        const char* text;
        NumberCanon want;
    } cases[] = {
        {"0.1", NumberCanon::yes},
        {"52.229774299999995", NumberCanon::yes},
        {"52.22977429999999", NumberCanon::yes},   // another double, its own shortest form
        {"52.229774299999996", NumberCanon::no},   // reads as ...995, nearer the double
        {"52.2297743", NumberCanon::yes},          // its own double's shortest form
        {"0.30000000000000004", NumberCanon::yes},
        {"0.30000000000000003", NumberCanon::no},  // same double, not the nearest text
        {"3.0000000000000001", NumberCanon::no},   // reads as 3: written "3"
        {"9.9999999999999999", NumberCanon::no},   // reads as 10
        {"-20.650000000000002", NumberCanon::yes},
        {"0.0000012", NumberCanon::unsure},        // near the writer's switch to an exponent
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        EXPECT_EQ(canonOf(t), c.want) << t;
        if (c.want != NumberCanon::unsure) {
            EXPECT_EQ(writerSays(t), c.want == NumberCanon::yes) << t;
        }
    }
}

}  // namespace
}  // namespace vt
