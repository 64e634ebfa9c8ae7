#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "model/json_io.h"
#include "platform/out_file.h"
#include "store/db_format.h"

namespace vt {

namespace {

// Where a run's samples or one of its result's lists are in a run's text:
// a span to be put in at pos (the text itself has nothing there), or,
// written from memory, the text [pos, pos + len).
struct RunPart {
    std::size_t pos = 0, len = 0;
    const Span* span = nullptr;
    std::size_t run = 0;
    const std::string* key = nullptr;  // the result's key; null for the samples
};

// The run's text with its spans left out and marked in parts.
Status appendRunParts(std::string& out, const Run& r, std::size_t index, std::vector<RunPart>& parts) {
    if (!r.fields.is_object()) return appendJson(out, r.fields, 1);
    out += '{';
    bool first = true;
    bool rawDone = !r.rawTyped;  // an untyped "raw" is one of the fields
    auto mark = [&](const Span* span, std::size_t from, const std::string* key) {
        parts.push_back(RunPart{span ? out.size() : from, span ? span->len : out.size() - from, span, index, key});
    };
    auto writeRaw = [&]() -> Status {
        rawDone = true;
        if (!first) out += ',';
        first = false;
        out += "\"raw\":";
        // A span is the writer's own text of these very samples.
        if (const auto& sp = r.raw.span()) {
            mark(&*sp, 0, nullptr);
            return {};
        }
        std::size_t from = out.size();
        out += '[';
        const Samples& raw = r.raw.get();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (i) out += ',';
            if (auto s = appendSample(out, raw[i]); !s) return s;
        }
        out += ']';
        mark(nullptr, from, nullptr);
        return {};
    };
    auto writeResult = [&](const Json& res) -> Status {
        if (!res.is_object()) return appendJson(out, res);
        out += '{';
        bool one = true;
        // The kept lists merge into the keys in byte order; a list put in by
        // hand wins over the one still in the file.
        std::size_t k = 0;
        auto keptBefore = [&](const std::string* key) {
            for (; k < r.kept.size() && (!key || r.kept[k].key < *key); ++k) {
                const Run::Kept& x = r.kept[k];
                if (res.contains(x.key)) continue;
                if (!one) out += ',';
                one = false;
                appendJsonString(out, x.key);
                out += ':';
                mark(&x.span, 0, &x.key);
            }
        };
        for (auto it = res.begin(); it != res.end(); ++it) {
            const std::string& key = it.key();
            keptBefore(&key);
            if (!one) out += ',';
            one = false;
            appendJsonString(out, key);
            out += ':';
            std::size_t from = out.size();
            if (auto s = appendJson(out, it.value()); !s) return s;
            if (it.value().is_array() && out.size() - from >= kKeptListBytes) mark(nullptr, from, &key);
        }
        keptBefore(nullptr);
        out += '}';
        return {};
    };
    for (auto it = r.fields.begin(); it != r.fields.end(); ++it) {
        const std::string& k = it.key();
        // "raw" goes where the byte order puts it among the other keys.
        if (!rawDone && k > "raw") {
            if (auto s = writeRaw(); !s) return s;
        }
        if (r.rawTyped && k == "raw") continue;  // a stray copy; the typed list wins
        if (!first) out += ',';
        first = false;
        appendJsonString(out, k);
        out += ':';
        if (k == "result") {
            if (auto s = writeResult(it.value()); !s) return s;
        } else if (auto s = appendJson(out, it.value()); !s) {
            return s;
        }
    }
    if (!rawDone) {
        if (auto s = writeRaw(); !s) return s;
    }
    out += '}';
    return {};
}

}  // namespace

Status appendRun(std::string& out, const Run& r) {
    std::string text;
    std::vector<RunPart> parts;
    if (auto s = appendRunParts(text, r, 0, parts); !s) return s;
    std::size_t at = 0;
    for (const RunPart& p : parts) {
        if (!p.span) continue;
        out.append(text, at, p.pos - at);
        auto t = p.span->src->text(p.span->off, p.span->len);
        if (!t) return std::unexpected(t.error());
        out += *t;
        at = p.pos;
    }
    out.append(text, at);
    return {};
}

// The serialiser's refusal, found without writing: the streamed file must
// not even begin when a value cannot be stored.
Status checkStorableRuns(const std::vector<Run>& runs, std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i) {
        const Run& r = runs[i];
        // The run is the frame of its records.
        if (auto s = checkWritable(r.fields, 1); !s) return s;
        // A span is JSON text the check at start read: nothing in it can be
        // a NaN or too deep. Looking would only build every sample.
        if (r.raw.span()) continue;
        for (const Sample& x : r.raw.get())
            if (auto s = checkWritable(x); !s) return s;
    }
    return {};
}

Status checkStorable(const Database& db) {
    for (const Json& v : db.vehicles)
        if (auto s = checkWritable(v); !s) return s;
    return checkStorableRuns(db.runs, 0, db.runs.size());
}

namespace {

// One piece of the database text: the text with the spans left out and
// where each part of a run is in it.
struct Block {
    std::string text;
    std::vector<RunPart> parts;
};

// Runs [b, e) with the commas that lead them in the whole list.
Status appendRuns(Block& out, const std::vector<Run>& runs, std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i) {
        if (i) out.text += ',';
        if (auto s = appendRunParts(out.text, runs[i], i, out.parts); !s) return s;
    }
    return {};
}

// Takes each finished block in order: its text, the spans put in where they
// belong (span), the parts made from memory told where they went (built).
struct BlockSink {
    std::function<Status(std::string_view)> text;
    std::function<Status(const RunPart&)> span;
    std::function<void(const RunPart&)> built;  // may be empty
};

Status emitBlock(const Block& b, const BlockSink& sink) {
    std::size_t at = 0;
    for (const RunPart& p : b.parts) {
        if (!p.span) {
            if (sink.built) {
                if (auto s = sink.text(std::string_view(b.text).substr(at, p.pos - at)); !s) return s;
                at = p.pos;
                sink.built(p);
            }
            continue;
        }
        if (auto s = sink.text(std::string_view(b.text).substr(at, p.pos - at)); !s) return s;
        at = p.pos;
        if (auto s = sink.span(p); !s) return s;
    }
    return sink.text(std::string_view(b.text).substr(at));
}

// The database text in order into sink. A big database is serialised in
// blocks on several threads while this thread hands the finished blocks on
// in order, so a file is being written while the rest of the text is still
// being made; blockDone follows each block. A small one (the usual case,
// written after every change) is made in one piece without any thread.
// Samples and lists still in the file are only marked, never built.
Status streamDatabase(const Database& db, const BlockSink& sink, const std::function<void()>& blockDone) {
    std::size_t samples = 0;
    for (const Run& r : db.runs)
        if (!r.raw.span()) samples += r.raw.count();
    std::string head = "{\"vehicles\":[";
    for (std::size_t i = 0; i < db.vehicles.size(); ++i) {
        if (i) head += ',';
        if (auto s = appendJson(head, db.vehicles[i]); !s) return s;
    }
    head += "],\"runs\":[";
    std::string tail = "],\"next\":" + std::to_string(db.next) + "}";
    std::size_t n = db.runs.size();
    if (samples < 100000 || n < 16) {
        Block b;
        b.text = std::move(head);
        if (auto s = appendRuns(b, db.runs, 0, n); !s) return s;
        b.text += tail;
        return emitBlock(b, sink);
    }
    if (auto s = sink.text(head); !s) return s;

    unsigned hw = std::thread::hardware_concurrency();
    std::size_t threads = std::min<std::size_t>({hw ? hw : 1, 8, std::max<std::size_t>(n / 8, 1)});
    std::vector<std::size_t> cut{0};
    {
        std::size_t blocks = std::max<std::size_t>(threads * 6, 1);
        std::size_t per = (samples + n) / blocks + 1, acc = 0;
        for (std::size_t i = 0; i < n; ++i) {
            acc += (db.runs[i].raw.span() ? 0 : db.runs[i].raw.count()) + 1;
            if (acc >= per * cut.size()) cut.push_back(i + 1);
        }
        if (cut.back() != n) cut.push_back(n);
    }
    std::size_t parts = cut.size() - 1;
    std::vector<Block> text(parts);
    std::vector<Status> status(parts);
    std::vector<char> ready(parts, 0);
    std::mutex m;
    std::condition_variable cv;
    std::atomic<std::size_t> nextBlock{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        for (;;) {
            std::size_t k = nextBlock.fetch_add(1);
            if (k >= parts || stop) return;
            Block t;
            Status st = appendRuns(t, db.runs, cut[k], cut[k + 1]);
            std::lock_guard<std::mutex> l(m);
            text[k] = std::move(t);
            status[k] = std::move(st);
            ready[k] = 1;
            cv.notify_all();
        }
    };
    std::vector<std::thread> pool;
    try {
        for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
    }
    if (pool.empty()) work();  // no thread to be had: do it all here
    Status result;
    for (std::size_t k = 0; k < parts && result; ++k) {
        Block block;
        {
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [&] { return ready[k] != 0; });
            if (!status[k]) {
                result = status[k];
                break;
            }
            std::swap(block, text[k]);
        }
        result = emitBlock(block, sink);
        if (result && blockDone) blockDone();
    }
    stop = true;
    for (auto& t : pool) t.join();
    if (!result) return result;
    return sink.text(tail);
}

// A span's text, from wherever it lives.
Status spanInto(std::string& out, const Span& sp) {
    auto t = sp.src->text(sp.off, sp.len);
    if (!t) return std::unexpected(t.error());
    out += *t;
    return {};
}

}  // namespace

Status appendDatabase(std::string& out, const std::vector<Json>& vehicles, const std::vector<Run>& runs,
                      std::int64_t next) {
    // The one place where the order is the file's and not the byte order.
    out += "{\"vehicles\":[";
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        if (i) out += ',';
        if (auto s = appendJson(out, vehicles[i]); !s) return s;
    }
    out += "],\"runs\":[";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i) out += ',';
        if (auto s = appendRun(out, runs[i]); !s) return s;
    }
    out += "],\"next\":";
    out += std::to_string(next);
    out += '}';
    return {};
}

Status writeDatabase(const Database& db, OutFile& file, const FileSink& out, std::vector<PartPlace>* placed) {
    std::uint64_t at = 0;
    BlockSink sink;
    sink.text = [&](std::string_view bytes) -> Status {
        at += bytes.size();
        return out.text ? out.text(bytes) : file.write(bytes);
    };
    sink.span = [&](const RunPart& p) -> Status {
        Status s;
        if (out.span) {
            s = out.span(*p.span);
        } else {
            std::string t;
            s = spanInto(t, *p.span);
            if (s) s = file.write(t);
        }
        if (!s) return s;
        if (placed) placed->push_back(PartPlace{p.run, p.key ? *p.key : std::string(), at, p.len});
        at += p.len;
        return {};
    };
    if (placed)
        sink.built = [&](const RunPart& p) {
            placed->push_back(PartPlace{p.run, p.key ? *p.key : std::string(), at, p.len});
        };
    return streamDatabase(db, sink, [&] { file.startWriteback(); });
}

Status planHead(const Database& db, std::string& text) {
    text += "{\"vehicles\":[";
    for (std::size_t i = 0; i < db.vehicles.size(); ++i) {
        if (i) text += ',';
        if (auto s = appendJson(text, db.vehicles[i]); !s) return s;
    }
    text += "],\"runs\":[";
    return {};
}

Status planRuns(const Database& db, std::size_t b, std::size_t e, std::string& text, std::vector<PlannedPart>& parts) {
    Block block;
    if (auto s = appendRuns(block, db.runs, b, e); !s) return s;
    std::size_t base = text.size();
    text += block.text;
    for (const RunPart& p : block.parts)
        parts.push_back(PlannedPart{base + p.pos, p.len, p.span ? std::optional<Span>(*p.span) : std::nullopt, p.run,
                                    p.key ? *p.key : std::string()});
    return {};
}

void planTail(const Database& db, std::string& text) { text += "],\"next\":" + std::to_string(db.next) + "}"; }

Status planDatabase(const Database& db, std::string& text, std::vector<PlannedPart>& parts) {
    if (auto s = planHead(db, text); !s) return s;
    if (auto s = planRuns(db, 0, db.runs.size(), text, parts); !s) return s;
    planTail(db, text);
    return {};
}

Result<std::string> databaseText(const Database& db, std::size_t reserve) {
    std::string out;
    out.reserve(reserve);
    BlockSink sink;
    sink.text = [&](std::string_view bytes) -> Status {
        out.append(bytes);
        return {};
    };
    sink.span = [&](const RunPart& p) { return spanInto(out, *p.span); };
    Status s = streamDatabase(db, sink, {});
    if (!s) return std::unexpected(s.error());
    return out;
}

}  // namespace vt
