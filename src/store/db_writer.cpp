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

Status appendRun(std::string& out, const Run& r) {
    if (!r.fields.is_object()) return appendJson(out, r.fields, 1);
    out += '{';
    bool first = true;
    bool rawDone = !r.rawTyped;  // an untyped "raw" is one of the fields
    auto writeRaw = [&]() -> Status {
        rawDone = true;
        if (!first) out += ',';
        first = false;
        out += "\"raw\":[";
        for (std::size_t i = 0; i < r.raw.size(); ++i) {
            if (i) out += ',';
            if (auto s = appendSample(out, r.raw[i]); !s) return s;
        }
        out += ']';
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
        if (auto s = appendJson(out, it.value()); !s) return s;
    }
    if (!rawDone) {
        if (auto s = writeRaw(); !s) return s;
    }
    out += '}';
    return {};
}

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

namespace {

// Runs [b, e) with the commas that lead them in the whole list.
Status appendRuns(std::string& out, const std::vector<Run>& runs, std::size_t b, std::size_t e) {
    for (std::size_t i = b; i < e; ++i) {
        if (i) out += ',';
        if (auto s = appendRun(out, runs[i]); !s) return s;
    }
    return {};
}

}  // namespace

// The serialiser's refusal, found without writing: the streamed file must
// not even begin when a value cannot be stored.
Status checkStorable(const Database& db) {
    for (const Json& v : db.vehicles)
        if (auto s = checkWritable(v); !s) return s;
    for (const Run& r : db.runs) {
        // The run is the frame of its records.
        if (auto s = checkWritable(r.fields, 1); !s) return s;
        for (const Sample& x : r.raw)
            if (auto s = checkWritable(x); !s) return s;
    }
    return {};
}

namespace {

using Sink = std::function<Status(std::string_view)>;

// The database text in order into sink. A big database is serialised in
// blocks on several threads while this thread hands the finished blocks on
// in order, so a file is being written while the rest of the text is still
// being made; blockDone follows each block. A small one (the usual case,
// written after every change) is made in one piece without any thread.
Status streamDatabase(const Database& db, const Sink& sink, const std::function<void()>& blockDone) {
    std::size_t samples = 0;
    for (const Run& r : db.runs) samples += r.raw.size();
    if (samples < 100000 || db.runs.size() < 16) {
        std::string text;
        if (auto s = appendDatabase(text, db.vehicles, db.runs, db.next); !s) return s;
        return sink(text);
    }
    std::string head = "{\"vehicles\":[";
    for (std::size_t i = 0; i < db.vehicles.size(); ++i) {
        if (i) head += ',';
        if (auto s = appendJson(head, db.vehicles[i]); !s) return s;
    }
    head += "],\"runs\":[";
    if (auto s = sink(head); !s) return s;

    std::size_t n = db.runs.size();
    unsigned hw = std::thread::hardware_concurrency();
    std::size_t threads = std::min<std::size_t>({hw ? hw : 1, 8, std::max<std::size_t>(n / 8, 1)});
    std::vector<std::size_t> cut{0};
    {
        std::size_t blocks = std::max<std::size_t>(threads * 6, 1);
        std::size_t per = (samples + n) / blocks + 1, acc = 0;
        for (std::size_t i = 0; i < n; ++i) {
            acc += db.runs[i].raw.size() + 1;
            if (acc >= per * cut.size()) cut.push_back(i + 1);
        }
        if (cut.back() != n) cut.push_back(n);
    }
    std::size_t parts = cut.size() - 1;
    std::vector<std::string> text(parts);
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
            std::string t;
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
        std::string block;
        {
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [&] { return ready[k] != 0; });
            if (!status[k]) {
                result = status[k];
                break;
            }
            block.swap(text[k]);
        }
        result = sink(block);
        if (result && blockDone) blockDone();
    }
    stop = true;
    for (auto& t : pool) t.join();
    if (!result) return result;
    return sink("],\"next\":" + std::to_string(db.next) + "}");
}

}  // namespace

Status writeDatabase(const Database& db, OutFile& file) {
    return streamDatabase(db, [&](std::string_view bytes) { return file.write(bytes); },
                          [&] { file.startWriteback(); });
}

Result<std::string> databaseText(const Database& db, std::size_t reserve) {
    std::string out;
    out.reserve(reserve);
    Status s = streamDatabase(
        db,
        [&](std::string_view bytes) -> Status {
            out.append(bytes);
            return {};
        },
        {});
    if (!s) return std::unexpected(s.error());
    return out;
}

}  // namespace vt
