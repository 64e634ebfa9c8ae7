// The streaming reader of the database text. One pass over the bytes, no
// token list and no intermediate tree for the raw samples: each sample
// object becomes a vt::Sample as its keys go by. Everything else (vehicle
// cards, profiles, results) is small and becomes vt::Json. The JSON grammar
// itself is json_scanner.h; this file knows the database's shape: the top
// level, the run records, their raw lists and the samples in them.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "store/db_format.h"
#include "store/json_scanner.h"
#include "store/record_end.h"

namespace vt {

namespace {

class Reader : public JsonScanner {
public:
    // A database may hold a value an older version stored past today's
    // depth limit: it is kept as it is, so every run still loads.
    explicit Reader(std::string_view text) : JsonScanner(text) { keepDeep_ = true; }

    bool database(ParsedDatabase* out, std::int64_t& next);

private:
    std::size_t lastRaw_ = 0;  // length of the previous raw list: the next is likely the same

    bool failShape(const std::string& what) {
        if (error_.empty()) error_ = "nieprawidłowa struktura bazy: " + what;
        return false;
    }

    // Samples ---------------------------------------------------------------

    enum SampleKey { kOther, kNum, kValid, kSource, kPhase };

    static SampleKey sampleKey(std::string_view k, double Sample::*& member, Sample::Field& bit) {
        auto num = [&](double Sample::*m, Sample::Field b) {
            member = m;
            bit = b;
            return kNum;
        };
        // By length first: the keys of a sample go by millions of times.
        switch (k.size()) {
            case 1:
                if (k[0] == 't') return num(&Sample::t, Sample::kT);
                if (k[0] == 'v') return num(&Sample::v, Sample::kV);
                break;
            case 2:
                if (k == "sv") return num(&Sample::sv, Sample::kSv);
                if (k == "vd") return num(&Sample::vd, Sample::kVd);
                break;
            case 3:
                if (k == "fix") return num(&Sample::fix, Sample::kFix);
                if (k == "lat") return num(&Sample::lat, Sample::kLat);
                if (k == "lon") return num(&Sample::lon, Sample::kLon);
                if (k == "alt") return num(&Sample::alt, Sample::kAlt);
                break;
            case 4:
                if (k == "sacc") return num(&Sample::sacc, Sample::kSacc);
                if (k == "vacc") return num(&Sample::vacc, Sample::kVacc);
                break;
            case 5:
                if (k == "valid") {
                    bit = Sample::kValid;
                    return kValid;
                }
                if (k == "phase") {
                    bit = Sample::kPhase;
                    return kPhase;
                }
                break;
            case 6:
                if (k == "source") {
                    bit = Sample::kSource;
                    return kSource;
                }
                break;
            case 7:
                if (k == "heading") return num(&Sample::heading, Sample::kHeading);
                if (k == "headacc") return num(&Sample::headacc, Sample::kHeadacc);
                break;
        }
        return kOther;
    }

    // A known key read with its expected kind no longer lives aside.
    static void typed(Sample& s, std::string_view k, Sample::Field bit) {
        s.set(bit);
        if (s.extra.is_object()) {
            auto it = s.extra.find(k);
            if (it != s.extra.end()) s.extra.erase(it);
            if (s.extra.empty()) s.extra = nullptr;
        }
    }

    bool sample(Sample& s) {
        // at '{'
        bool empty;
        if (!open('}', empty)) return false;
        if (empty) return true;
        for (;;) {
            std::string_view k;
            if (!key(k)) return false;
            ws();
            double Sample::*member = nullptr;
            Sample::Field bit = Sample::kT;
            SampleKey kind = sampleKey(k, member, bit);
            char c = p_ < end_ ? *p_ : '\0';
            bool done = false;
            if (kind == kNum && (c == '-' || (c >= '0' && c <= '9'))) {
                if (!number(s.*member)) return false;
                typed(s, k, bit);
                done = true;
            } else if (kind == kValid && (c == 't' || c == 'f')) {
                s.valid = c == 't';
                if (!(s.valid ? literal("true", 4) : literal("false", 5))) return false;
                typed(s, k, bit);
                done = true;
            } else if ((kind == kSource || kind == kPhase) && c == '"') {
                ++p_;
                std::string& dst = kind == kSource ? s.source : s.phase;
                dst.clear();
                if (!stringBody(&dst)) return false;
                typed(s, k, bit);
                done = true;
            }
            if (!done) {
                // An unknown key, or a known one holding another kind of value:
                // kept aside verbatim and written back as it came.
                std::string name(k);
                Json v;
                if (!value(v)) return false;
                if (kind != kOther) s.clear(bit);
                if (!s.extra.is_object()) s.extra = Json::object();
                s.extra[std::move(name)] = std::move(v);
            }
            if (Next n = next('}'); n != Next::more) return n == Next::closed;
        }
    }

    // The "raw" member of a run.
    bool raw(Run& r) {
        ws();
        r.raw.clear();
        r.rawTyped = true;
        r.fields.erase("raw");
        if (!at('[')) {
            Json v;
            if (!value(v)) return false;
            r.fields["raw"] = std::move(v);
            r.rawTyped = false;
            return true;
        }
        const char* start = p_;
        bool empty;
        if (!open(']', empty)) return false;
        if (empty) return true;
        // Runs of one database are alike in length: reserving the previous
        // length avoids both regrowth and the slack a doubling vector keeps.
        r.raw.reserve(lastRaw_);
        for (;;) {
            ws();
            if (!at('{')) {
                // Not a list of records: keep the whole list as it is.
                --depth_;
                p_ = start;
                r.raw.clear();
                r.raw.shrink_to_fit();
                Json v;
                if (!value(v)) return false;
                r.fields["raw"] = std::move(v);
                r.rawTyped = false;
                return true;
            }
            r.raw.emplace_back();
            if (!sample(r.raw.back())) return false;
            Next n = next(']');
            if (n == Next::fault) return false;
            if (n == Next::closed) break;
        }
        if (r.raw.capacity() > r.raw.size() + r.raw.size() / 8) r.raw.shrink_to_fit();
        lastRaw_ = r.raw.size();
        return true;
    }

    bool run(Run& r) {
        // at '{'
        bool empty;
        if (!open('}', empty)) return false;
        r.fields = Json::object();
        if (empty) return true;
        // A run is the frame of its records, not one itself: its profile
        // nests as deep here as in the profile's own file.
        --depth_;
        for (;;) {
            std::string_view k;
            if (!key(k)) return false;
            if (k == "raw") {
                if (!raw(r)) return false;
            } else {
                std::string name(k);
                Json v;
                if (!value(v)) return false;
                r.fields[std::move(name)] = std::move(v);
            }
            if (Next n = next('}'); n != Next::more) {
                ++depth_;
                return n == Next::closed;
            }
        }
    }

    // A top-level list. Elements must be records or null; build == false
    // only checks them.
    template <class OnElement>
    bool list(const char* name, OnElement&& onElement) {
        ws();
        if (!at('[')) return failShape(std::string("\"") + name + "\" nie jest listą");
        ++p_;
        ws();
        if (at(']')) {
            ++p_;
            return true;
        }
        for (;;) {
            ws();
            if (at('n')) {
                if (!literal("null", 4)) return false;
                onElement(true);
            } else if (at('{')) {
                if (!onElement(false)) return false;
            } else {
                if (!skip()) return false;
                return failShape(std::string("element \"") + name + "\" nie jest rekordem");
            }
            ws();
            if (at(',')) {
                ++p_;
                continue;
            }
            if (at(']')) {
                ++p_;
                return true;
            }
            return fail("oczekiwano ',' lub ']'");
        }
    }

    bool nextValue(std::int64_t& next) {
        ws();
        if (!(at('-') || (p_ < end_ && *p_ >= '0' && *p_ <= '9')))
            return skip() && failShape("\"next\" nie jest liczbą");
        const char* s;
        bool isInt;
        if (!scanNumber(s, isInt)) return false;
        if (isInt) {
            auto r = std::from_chars(s, p_, next);
            if (r.ec != std::errc() || r.ptr != p_) return failShape("\"next\" poza zakresem");
            return true;
        }
        // 3.0 or 3e0 is still the whole number 3; 2.5 is no counter.
        double d;
        if (!toDouble(s, d)) return false;
        if (d != std::trunc(d) || std::fabs(d) >= 9.2e18) return failShape("\"next\" nie jest liczbą całkowitą");
        next = static_cast<std::int64_t>(d);
        return true;
    }

public:
    bool top(ParsedDatabase* out, std::int64_t& next);

    // One run element spanning [b, e) of the same text; built into *r, or
    // only checked when r is null.
    bool runAt(const char* b, const char* e, Run* r) {
        p_ = b;
        end_ = e;
        depth_ = 0;
        if (!(r ? run(*r) : skip())) return false;
        ws();
        if (p_ != e) return fail("oczekiwano ',' lub ']'");
        return true;
    }

    // The element spans of a "runs" list starting at p_ ('['), found by
    // bracket matching alone; false when the list is not a plain sequence of
    // records (the sequential reader then finds and names the fault).
    bool runSpans(std::vector<std::pair<const char*, const char*>>& spans) const;
    const char* pos() const { return p_; }
    void seek(const char* p) { p_ = p; }
    bool parallelRuns(ParsedDatabase* out);
};

bool Reader::runSpans(std::vector<std::pair<const char*, const char*>>& spans) const {
    const char* q = p_;
    const char* end = end_;
    auto skipWs = [&] {
        while (q < end && (*q == ' ' || *q == '\n' || *q == '\r' || *q == '\t')) ++q;
    };
    if (q >= end || *q != '[') return false;
    ++q;
    skipWs();
    if (q < end && *q == ']') return true;
    for (;;) {
        skipWs();
        if (q >= end || *q != '{') return false;
        const char* b = q;
        // The one serial pass over the whole list.
        // A deeper run is left to the sequential reader, which keeps the
        // deep part as it is.
        q = recordEnd(q, end, kMaxJsonDepth + 1);
        if (!q) return false;
        spans.emplace_back(b, q);
        skipWs();
        if (q < end && *q == ',') {
            ++q;
            continue;
        }
        return q < end && *q == ']';
    }
}

bool Reader::parallelRuns(ParsedDatabase* out) {
    std::vector<std::pair<const char*, const char*>> spans;
    if (!runSpans(spans)) return false;
    std::size_t n = spans.size();
    std::size_t bytes = n ? static_cast<std::size_t>(spans.back().second - spans.front().first) : 0;
    unsigned hw = std::thread::hardware_concurrency();
    std::size_t threads = std::min<std::size_t>({hw ? hw : 1, 8, n / 4});
    // Small lists are not worth a thread. The fuzz build lowers the bar so
    // that its small inputs reach this path too.
#ifndef VT_DB_PARALLEL_BYTES
#define VT_DB_PARALLEL_BYTES (8u << 20)
#endif
    if (threads < 2 || bytes < std::size_t{VT_DB_PARALLEL_BYTES}) return false;
    if (out) {
        out->db.runs.clear();
        out->db.runs.resize(n);
    }
    std::vector<Error> errors(n);
    std::vector<char> failed(n, 0);
    std::atomic<std::size_t> nextIndex{0};
    auto work = [&] {
        Reader r(std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)));
        for (;;) {
            std::size_t i = nextIndex.fetch_add(1);
            if (i >= n) return;
            if (!r.runAt(spans[i].first, spans[i].second, out ? &out->db.runs[i] : nullptr)) {
                failed[i] = 1;
                errors[i] = r.error();
                r.error_.clear();
                r.syntax_ = false;
            }
        }
    };
    std::vector<std::thread> pool;
    // Work is handed out one piece at a time, so a thread the system refuses
    // only means the others, this one included, do more.
    try {
        for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (auto& t : pool) t.join();
    for (std::size_t i = 0; i < n; ++i)
        if (failed[i]) {
            // The first fault in text order, as the sequential reader reports it.
            error_ = errors[i].message;
            syntax_ = errors[i].code == kNotJsonText;
            return true;
        }
    // Past the closing bracket of the list.
    p_ = spans.back().second;
    ws();
    ++p_;
    return true;
}

bool Reader::top(ParsedDatabase* out, std::int64_t& next) {
    ws();
    if (at('n')) {
        // A null database is an empty one, as it always was.
        if (!literal("null", 4)) return false;
    } else {
        if (!at('{')) {
            if (!skip()) return false;
            return failShape("baza nie jest obiektem JSON");
        }
        ++p_;
        ws();
        bool first = true;
        while (!at('}')) {
            if (!first && !expect(',', "oczekiwano ',' lub '}'")) return false;
            first = false;
            std::string_view k;
            if (!key(k)) return false;
            ws();
            bool isNull = at('n');
            if (k == "vehicles" || k == "runs") {
                bool vehicles = k == "vehicles";
                if (out) {
                    if (vehicles) {
                        out->db.vehicles.clear();
                        out->hasVehicles = !isNull;
                    } else {
                        out->db.runs.clear();
                        out->hasRuns = !isNull;
                    }
                }
                if (isNull) {
                    if (!literal("null", 4)) return false;
                } else if (vehicles) {
                    bool ok = list("vehicles", [&](bool null) {
                        if (!out) return null || skip();
                        out->db.vehicles.emplace_back();
                        return null || value(out->db.vehicles.back());
                    });
                    if (!ok) return false;
                } else if (at('[') && parallelRuns(out)) {
                    if (!error_.empty()) return false;
                } else {
                    if (out) out->db.runs.clear();
                    bool ok = list("runs", [&](bool null) {
                        if (!out) return null || skip();
                        out->db.runs.emplace_back();
                        if (null) {
                            out->db.runs.back().fields = nullptr;
                            return true;
                        }
                        return run(out->db.runs.back());
                    });
                    if (!ok) return false;
                }
            } else if (k == "next") {
                if (isNull) {
                    if (!literal("null", 4)) return false;
                } else {
                    if (!nextValue(next)) return false;
                    if (out) out->hasNext = true;
                }
            } else {
                if (!skip()) return false;
            }
            ws();
        }
        ++p_;
    }
    ws();
    if (p_ != end_) return fail("dane po końcu bazy");
    return true;
}

bool Reader::database(ParsedDatabase* out, std::int64_t& next) { return top(out, next); }

}  // namespace

Result<ParsedDatabase> parseDatabase(std::string_view text, std::int64_t next) {
    ParsedDatabase out;
    Reader r(text);
    if (!r.database(&out, next)) return std::unexpected(r.error());
    out.db.next = next;
    return out;
}

Result<std::int64_t> checkDatabase(std::string_view text, std::int64_t next) {
    Reader r(text);
    if (!r.database(nullptr, next)) return std::unexpected(r.error());
    return next;
}

}  // namespace vt
