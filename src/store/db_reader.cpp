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
#include "store/json_canon.h"
#include "store/record_end.h"

namespace vt {

namespace {

class Reader : public CanonScanner {
public:
    // A database may hold a value an older version stored past today's
    // depth limit: it is kept as it is, so every run still loads.
    explicit Reader(std::string_view text) : CanonScanner(text) { keepDeep_ = true; }

    bool database(ParsedDatabase* out, std::int64_t& next);

    // Runs keep their samples and curves in the text as spans of src
    // instead of building them, wherever the span is canonical.
    std::shared_ptr<const RunSource> src_;
    // Told about each stretch of the text the reader is done with.
    PagesDone pagesDone_;

protected:
    std::size_t lastRaw_ = 0;  // length of the previous raw list: the next is likely the same

    std::uint64_t offset(const char* p) const { return static_cast<std::uint64_t>(p - begin_); }

    // At the '[' of a run's "raw" list: a list of records whose text is
    // canonical becomes the run's span; anything else is left for the
    // building reader, with p_ back at the '['.
    bool lazyRaw(Run& r, bool& kept) {
        kept = false;
        const char* start = p_;
        int depth0 = depth_;
        bool canon = true;
        std::size_t count = 0;
        if (!enter()) return false;
        ++p_;
        wsCanon(canon);
        if (!at(']')) {
            for (;;) {
                wsCanon(canon);
                if (!at('{')) {
                    canon = false;
                    break;
                }
                if (!canonSkip(canon)) return false;
                ++count;
                Next n = nextCanon(']', canon);
                if (n == Next::fault) return false;
                if (n == Next::closed) break;
            }
        } else {
            ++p_;
            --depth_;
            canon = false;  // an empty list costs nothing built
        }
        if (!canon) {
            p_ = start;
            depth_ = depth0;
            return true;
        }
        r.raw.keep(Span{src_, offset(start), static_cast<std::uint64_t>(p_ - start)}, count);
        r.rawTyped = true;
        r.fields.erase("raw");
        kept = true;
        return true;
    }

    // The run's "result": a record whose long lists are canonical keeps
    // them as spans and builds the rest.
    bool result(Run& r, Json& out) {
        r.kept.clear();
        ws();
        if (!src_ || !at('{')) return value(out);
        out = Json::object();
        bool read = members([&](std::string name) {
            ws();
            // The last of a repeated key wins, kept or built.
            std::erase_if(r.kept, [&](const Run::Kept& x) { return x.key == name; });
            bool kept = false;
            if (at('[')) {
                const char* start = p_;
                int depth0 = depth_;
                bool canon = true;
                if (!canonSkip(canon)) return false;
                if (canon && static_cast<std::uint64_t>(p_ - start) >= kKeptListBytes) {
                    out.erase(name);
                    r.kept.push_back(Run::Kept{std::move(name), Span{src_, offset(start), static_cast<std::uint64_t>(p_ - start)}});
                    kept = true;
                } else {
                    p_ = start;
                    depth_ = depth0;
                }
            }
            if (!kept) {
                Json v;
                if (!value(v)) return false;
                out[std::move(name)] = std::move(v);
            }
            return true;
        });
        if (!read) return false;
        std::sort(r.kept.begin(), r.kept.end(), [](const Run::Kept& a, const Run::Kept& b) { return a.key < b.key; });
        return true;
    }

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
        if (src_) {
            bool kept;
            if (!lazyRaw(r, kept)) return false;
            if (kept) return true;
        }
        const char* start = p_;
        bool empty;
        if (!open(']', empty)) return false;
        if (empty) return true;
        Samples& list = r.raw.mut();
        // Runs of one database are alike in length: reserving the previous
        // length avoids both regrowth and the slack a doubling vector keeps.
        list.reserve(lastRaw_);
        for (;;) {
            ws();
            if (!at('{')) {
                // Not a list of records: keep the whole list as it is.
                --depth_;
                p_ = start;
                list.clear();
                list.shrink_to_fit();
                Json v;
                if (!value(v)) return false;
                r.fields["raw"] = std::move(v);
                r.rawTyped = false;
                return true;
            }
            list.emplace_back();
            if (!sample(list.back())) return false;
            Next n = next(']');
            if (n == Next::fault) return false;
            if (n == Next::closed) break;
        }
        if (list.capacity() > list.size() + list.size() / 8) list.shrink_to_fit();
        lastRaw_ = list.size();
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
            } else if (k == "result") {
                Json v;
                if (!result(r, v)) return false;
                r.fields["result"] = std::move(v);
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

    const char* pos() const { return p_; }
    void seek(const char* p) { p_ = p; }
    bool parallelRuns(ParsedDatabase* out);
};

namespace {

// Runs are read in batches: the spans of a batch found, its runs parsed on
// the threads, its pages handed back, the next batch found. The check never
// holds more of the file than a batch: a sixteenth of it, within bounds
// that keep the threads busy and the batches few.
std::size_t batchBytes(std::size_t text) {
    return std::clamp(text / 16, std::size_t{4} << 20, std::size_t{32} << 20);
}

}  // namespace

using SpanList = std::vector<std::pair<const char*, const char*>>;

// The runs from q (at a run's '{') by bracket matching alone, until the next
// run would start at or after limit: next is then at its '{', or at the
// list's ']' (closed). Not ok when the list is not a plain sequence of
// records (the sequential reader then finds and names the fault).
struct Walk {
    SpanList spans;
    const char* next = nullptr;
    bool closed = false, ok = true;
};

static Walk walk(const char* q, const char* end, const char* limit) {
    auto skipWs = [&] {
        while (q < end && (*q == ' ' || *q == '\n' || *q == '\r' || *q == '\t')) ++q;
    };
    Walk w;
    for (;;) {
        const char* b = q;
        // A deeper run is left to the sequential reader, which keeps the
        // deep part as it is.
        q = recordEnd(q, end, kMaxJsonDepth + 1);
        if (!q) {
            w.ok = false;
            return w;
        }
        w.spans.emplace_back(b, q);
        skipWs();
        if (q < end && *q == ',') {
            ++q;
            skipWs();
            if (q >= end || *q != '{') {
                w.ok = false;
                return w;
            }
            if (q >= limit) {
                w.next = q;
                return w;
            }
            continue;
        }
        w.ok = q < end && *q == ']';
        w.closed = true;
        w.next = q;
        return w;
    }
}

// The spans of one batch, from q (at a run's '{') to the first run that
// starts batch bytes later; q is left at that run's '{' or at the list's
// ']' (closed). The bracket matching is the one pass nothing else can
// share, so a big batch is cut in pieces walked at once: each piece but the
// first guesses where its first run begins (a run's first key as the
// writer writes runs, right after the previous run) and is kept only if the
// piece before ends exactly there. A wrong guess, a string that looks like
// a run, a run with other keys: that piece is walked again from where the
// previous one truly ended. The result is the serial walk's, always.
static bool nextSpans(const char*& q, const char* end, std::size_t batch, SpanList& spans, bool& closed) {
    spans.clear();
    closed = false;
    const char* limit = static_cast<std::size_t>(end - q) > batch ? q + batch : end;
    unsigned hw = std::thread::hardware_concurrency();
    std::size_t pieces = static_cast<std::size_t>(limit - q) >= (std::size_t{2} << 20) ? std::min(hw ? hw : 1u, 4u) : 1;
    std::vector<const char*> cut(pieces + 1), guess(pieces, nullptr);
    for (std::size_t k = 0; k <= pieces; ++k) cut[k] = q + static_cast<std::size_t>(limit - q) * k / pieces;
    cut[pieces] = limit;
    guess[0] = q;
    static constexpr std::string_view kRunStart = "},{\"created\":\"";
    for (std::size_t k = 1; k < pieces; ++k) {
        std::string_view region(cut[k], static_cast<std::size_t>(cut[k + 1] - cut[k]));
        std::size_t at = region.find(kRunStart);
        if (at != std::string_view::npos) guess[k] = cut[k] + at + 2;
    }
    std::vector<Walk> part(pieces);
    std::vector<std::thread> helpers;
    try {
        for (std::size_t k = 1; k < pieces; ++k)
            if (guess[k]) helpers.emplace_back([&, k] { part[k] = walk(guess[k], end, cut[k + 1]); });
    } catch (const std::system_error&) {
    }
    part[0] = walk(q, end, pieces > 1 ? cut[1] : limit);
    for (auto& t : helpers) t.join();
    const char* expected = q;
    for (std::size_t k = 0; k < pieces; ++k) {
        const char* pieceEnd = k + 1 < pieces ? cut[k + 1] : limit;
        if (k > 0 && expected >= pieceEnd) continue;  // the piece before walked through this one
        Walk& w = part[k];
        if (guess[k] != expected || w.spans.empty()) w = walk(expected, end, pieceEnd);
        if (!w.ok) return false;
        spans.insert(spans.end(), w.spans.begin(), w.spans.end());
        expected = w.next;
        if (w.closed) {
            closed = true;
            break;
        }
    }
    q = expected;
    return true;
}

bool Reader::parallelRuns(ParsedDatabase* out) {
    const char* listStart = p_;
    const char* q = p_ + 1;
    {
        const char* w = q;
        while (w < end_ && (*w == ' ' || *w == '\n' || *w == '\r' || *w == '\t')) ++w;
        if (w < end_ && *w == ']') return false;  // empty: the sequential reader has nothing to do
    }
    unsigned hw = std::thread::hardware_concurrency();
    // Small lists are not worth a thread. The fuzz build lowers the bar so
    // that its small inputs reach this path too.
#ifndef VT_DB_PARALLEL_BYTES
#define VT_DB_PARALLEL_BYTES (8u << 20)
#endif
    if (hw < 2 || static_cast<std::size_t>(end_ - q) < std::size_t{VT_DB_PARALLEL_BYTES}) return false;
    if (out) out->db.runs.clear();
    SpanList spans, ahead;
    const char* doneTo = begin_;
    std::size_t batch = batchBytes(static_cast<std::size_t>(end_ - begin_));
    // A fault the bracket matching cannot name: read the list again one run
    // after the other, which finds and names it.
    auto sequential = [&] {
        if (out) out->db.runs.clear();
        p_ = listStart;
        return false;
    };
    bool closed;
    while (q < end_ && (*q == ' ' || *q == '\n' || *q == '\r' || *q == '\t')) ++q;
    if (q >= end_ || *q != '{') return sequential();
    if (!nextSpans(q, end_, batch, spans, closed)) return sequential();
    for (;;) {
        std::size_t n = spans.size(), base = out ? out->db.runs.size() : 0;
        if (out) out->db.runs.resize(base + n);
        std::size_t threads = std::min<std::size_t>({hw, 8, std::max<std::size_t>(n / 4, 1)});
        std::vector<Error> errors(n);
        std::vector<char> failed(n, 0);
        std::atomic<std::size_t> nextIndex{0};
        auto work = [&] {
            Reader r(std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)));
            r.src_ = src_;
            for (;;) {
                std::size_t i = nextIndex.fetch_add(1);
                if (i >= n) return;
                if (!r.runAt(spans[i].first, spans[i].second, out ? &out->db.runs[base + i] : nullptr)) {
                    failed[i] = 1;
                    errors[i] = r.error();
                    r.error_.clear();
                    r.syntax_ = false;
                }
            }
        };
        std::vector<std::thread> pool;
        // Work is handed out one piece at a time, so a thread the system
        // refuses only means the others do more.
        try {
            for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);
        } catch (const std::system_error&) {
        }
        // Meanwhile this thread finds the next batch: the one serial pass
        // over the file then costs no more than the parse beside it.
        bool aheadClosed = false, aheadOk = true;
        if (!closed) aheadOk = nextSpans(q, end_, batch, ahead, aheadClosed);
        if (pool.empty()) work();  // no thread to be had: all of it here
        for (auto& t : pool) t.join();
        for (std::size_t i = 0; i < n; ++i)
            if (failed[i]) {
                // The first fault in text order, as the sequential reader reports it.
                error_ = errors[i].message;
                syntax_ = errors[i].code == kNotJsonText;
                return true;
            }
        if (pagesDone_ && spans.back().second > doneTo) {
            pagesDone_(offset(doneTo), static_cast<std::size_t>(spans.back().second - doneTo));
            doneTo = spans.back().second;
        }
        if (closed) break;
        if (!aheadOk) return sequential();
        spans.swap(ahead);
        closed = aheadClosed;
    }
    // Past the closing bracket of the list.
    p_ = q;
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

// One span's text read back: the samples of a "raw" list, or any value.
class SpanReader : public Reader {
public:
    using Reader::Reader;
    bool samples(Samples& out) {
        Run r;
        if (!whole([&] { return at('[') && rawOf(r); })) return false;
        out = r.raw.take();
        return true;
    }
    bool any(Json& out) {
        return whole([&] { return value(out); });
    }

private:
    bool rawOf(Run& r) { return raw(r); }
    template <class F>
    bool whole(F&& f) {
        ws();
        if (!f()) return error_.empty() ? fail("nieoczekiwany znak") : false;
        ws();
        if (p_ != end_) return fail("dane po końcu wartości");
        return true;
    }
};

}  // namespace

Result<Samples> parseSamples(std::string_view text) {
    SpanReader r(text);
    Samples out;
    if (!r.samples(out)) return std::unexpected(r.error());
    return out;
}

Result<Json> parseValue(std::string_view text) {
    SpanReader r(text);
    Json out;
    if (!r.any(out)) return std::unexpected(r.error());
    return out;
}

Result<ParsedDatabase> parseDatabaseLazy(std::string_view text, std::shared_ptr<const RunSource> src,
                                         std::int64_t next, const PagesDone& pagesDone) {
    ParsedDatabase out;
    Reader r(text);
    r.src_ = std::move(src);
    r.pagesDone_ = pagesDone;
    if (!r.database(&out, next)) return std::unexpected(r.error());
    out.db.next = next;
    return out;
}

Result<std::int64_t> checkDatabase(std::string_view text, std::int64_t next, const PagesDone& pagesDone) {
    Reader r(text);
    r.pagesDone_ = pagesDone;
    if (!r.database(nullptr, next)) return std::unexpected(r.error());
    return next;
}

Result<ParsedDatabase> parseDatabase(std::string_view text, std::int64_t next) {
    ParsedDatabase out;
    Reader r(text);
    if (!r.database(&out, next)) return std::unexpected(r.error());
    out.db.next = next;
    return out;
}


}  // namespace vt
