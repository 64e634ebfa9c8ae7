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

namespace vt {

namespace {

struct Piece;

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

    // The runs of one piece of the runs list, built into piece.runs when
    // out is given, or only checked.
    void readPiece(Piece& piece, ParsedDatabase* out);
    bool parallelRuns(ParsedDatabase* out);
};

// The runs list is cut in pieces by bytes, and each piece is read by one
// thread from the first run that begins in it up to the first that begins
// past it: so every byte is read once, by the reader itself, and nothing
// else goes over the file first to find where the runs are (that pass, one
// bracket at a time, cost as much as the reading beside it and held the
// threads back at every batch). Where a piece's first run begins is
// guessed (a run's first key as the writer writes runs, right after the
// run before); the guess holds only if the piece before, read for real,
// ends exactly there. A wrong guess (a text that looks like a run, a run
// with other keys, a file of another writer) only means that piece is read
// again from where the one before truly ended. The result is the
// sequential reader's, always.
struct Piece {
    const char* from = nullptr;  // its first run as guessed, or none
    const char* limit = nullptr;  // runs that begin at or after this belong to the next piece
    std::vector<Run> runs;
    const char* next = nullptr;  // the first run past the limit, or the list's ']' (closed)
    bool closed = false;
    bool plain = true;  // between the runs only ',' and ']' (and white space): else read sequentially
    bool failed = false;
    Error error;
};

constexpr std::string_view kRunStart = "},{\"created\":\"";

// Pieces a good deal smaller than a thread's share, so that threads that
// the system runs slower or later do not hold up the end; and pages handed
// back every megabyte, so the check never holds more of the file than that
// (and the run it is in) per thread: at four, eight threads held 30 MB of a
// 1,000-run file at once under Wine, a fifth of it.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;
constexpr std::size_t kDropBytes = std::size_t{1} << 20;
constexpr std::size_t kDropLag = std::size_t{2} << 20;

void Reader::readPiece(Piece& piece, ParsedDatabase* out) {
    const char* b = piece.from;
    const char* dropFrom = b;
    // A page fault maps a whole folio of the page cache around it, up to
    // 2 MB: bytes behind the cursor already handed back, or the end of the
    // piece before, come back with it. So every hand-back reaches that far
    // behind what was handed back last.
    auto drop = [&](const char* to) {
        const char* from = dropFrom - begin_ > static_cast<std::ptrdiff_t>(kDropLag) ? dropFrom - kDropLag : begin_;
        pagesDone_(offset(from), static_cast<std::size_t>(to - from));
        dropFrom = to;
    };
    auto skipWs = [&](const char* q) {
        while (q < end_ && (*q == ' ' || *q == '\n' || *q == '\r' || *q == '\t')) ++q;
        return q;
    };
    for (;;) {
        p_ = b;
        depth_ = 0;
        Run* r = nullptr;
        if (out) r = &piece.runs.emplace_back();
        if (!(r ? run(*r) : skip())) {
            piece.failed = true;
            piece.error = error();
            return;
        }
        const char* q = skipWs(p_);
        if (pagesDone_ && static_cast<std::size_t>(q - dropFrom) >= kDropBytes) {
            drop(q);
        }
        if (q < end_ && *q == ',') {
            q = skipWs(q + 1);
            if (q >= end_ || *q != '{') {
                piece.plain = false;
                return;
            }
            if (q >= piece.limit) {
                piece.next = q;
                break;
            }
            b = q;
            continue;
        }
        piece.plain = q < end_ && *q == ']';
        piece.closed = true;
        piece.next = q;
        break;
    }
    if (pagesDone_ && piece.next > dropFrom) drop(piece.next);
}

bool Reader::parallelRuns(ParsedDatabase* out) {
    const char* listStart = p_;
    const char* q = p_ + 1;
    while (q < end_ && (*q == ' ' || *q == '\n' || *q == '\r' || *q == '\t')) ++q;
    if (q < end_ && *q == ']') return false;  // empty: the sequential reader has nothing to do
    unsigned hw = std::thread::hardware_concurrency();
    // Small lists are not worth a thread. The fuzz build lowers the bar so
    // that its small inputs reach this path too.
#ifndef VT_DB_PARALLEL_BYTES
#define VT_DB_PARALLEL_BYTES (8u << 20)
#endif
    std::size_t bytes = static_cast<std::size_t>(end_ - q);
    if (hw < 2 || bytes < std::size_t{VT_DB_PARALLEL_BYTES}) return false;
    // A fault the pieces cannot name in order: read the list again one run
    // after the other, which finds and names it.
    auto sequential = [&] {
        if (out) out->db.runs.clear();
        p_ = listStart;
        return false;
    };
    if (q >= end_ || *q != '{') return sequential();
    std::size_t threads = std::min<std::size_t>(hw, 8);
    std::size_t count = std::max<std::size_t>(bytes / std::max<std::size_t>(VT_DB_PARALLEL_BYTES / 2, kPieceBytes), 1);
    count = std::max(count, threads * 2);
    std::vector<Piece> pieces(count);
    for (std::size_t k = 0; k < count; ++k) {
        pieces[k].limit = k + 1 < count ? q + bytes * (k + 1) / count : end_;
        if (k + 1 == count) pieces[k].limit = end_;
    }
    pieces[0].from = q;
    std::atomic<std::size_t> nextPiece{0};
    auto work = [&] {
        Reader r(std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)));
        r.src_ = src_;
        r.pagesDone_ = pagesDone_;
        for (;;) {
            std::size_t k = nextPiece.fetch_add(1);
            if (k >= count) return;
            Piece& piece = pieces[k];
            if (k > 0) {
                const char* cut = pieces[k - 1].limit;
                std::string_view region(cut, static_cast<std::size_t>(piece.limit - cut));
                std::size_t at = region.find(kRunStart);
                if (at == std::string_view::npos) continue;  // no run begins here, or not as the writer's
                piece.from = cut + at + 2;
            }
            r.error_.clear();
            r.syntax_ = false;
            r.readPiece(piece, out);
        }
    };
    std::vector<std::thread> pool;
    // Work is handed out one piece at a time, so a thread the system
    // refuses only means the others do more.
    try {
        for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (auto& t : pool) t.join();

    // In text order: each piece taken where the one before ended, read
    // again from there where its guess was not that.
    Reader again(std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)));
    again.src_ = src_;
    again.pagesDone_ = pagesDone_;
    const char* expected = q;
    std::size_t total = 0;
    std::vector<Piece*> taken;
    for (std::size_t k = 0; k < count; ++k) {
        Piece& piece = pieces[k];
        if (expected >= piece.limit) continue;  // the piece before read past this one: no run begins in it
        if (piece.from != expected) {
            const char* limit = piece.limit;
            piece = Piece{};
            piece.from = expected;
            piece.limit = limit;
            again.error_.clear();
            again.syntax_ = false;
            again.readPiece(piece, out);
        }
        if (piece.failed) {
            // The first fault in text order, as the sequential reader reports it.
            error_ = piece.error.message;
            syntax_ = piece.error.code == kNotJsonText;
            return true;
        }
        if (!piece.plain) return sequential();
        total += piece.runs.size();
        taken.push_back(&piece);
        expected = piece.next;
        if (piece.closed) break;
    }
    if (out) {
        out->db.runs.clear();
        out->db.runs.reserve(total);
        for (Piece* piece : taken)
            for (Run& r : piece->runs) out->db.runs.push_back(std::move(r));
    }
    // Whatever the threads' last faults brought back of pieces done.
    if (pagesDone_ && expected > q) pagesDone_(offset(q), static_cast<std::size_t>(expected - q));
    // Past the closing bracket of the list.
    p_ = expected;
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
