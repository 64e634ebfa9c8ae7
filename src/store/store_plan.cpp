#include "store/store_plan.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "model/json_io.h"
#include "platform/files.h"
#include "platform/out_file.h"

namespace vt {

namespace {

// The new file made of the old one where it can: spans of the old file are
// copied out of it, and a run of spans with the same text between them as
// the old file has there (the runs nobody changed) becomes one copy, so an
// unchanged database is copied by the system in a few pieces.
struct OldFileCopy {
    OutFile& file;
    const InFile* old;
    const FileRunSource* own;
    bool pending = false;
    std::uint64_t off = 0, len = 0;
    std::string seen;

    Status flush() {
        if (!pending) return {};
        pending = false;
        return copyRange(file, *old, off, len);
    }
    Status text(std::string_view t) {
        if (t.empty()) return {};
        // Between two unchanged runs the text is a run's small members: a
        // look at the old bytes costs less than a copy broken in two.
        if (pending && t.size() <= (std::size_t{64} << 10) && off + len + t.size() <= own->stamp().size) {
            seen.resize(t.size());
            if (old->readAt(off + len, seen.data(), seen.size()) && seen == t) {
                len += t.size();
                return {};
            }
        }
        if (auto s = flush(); !s) return s;
        return file.write(t);
    }
    Status span(const Span& sp) {
        if (own && sp.src.get() == own) {
            if (sp.off + sp.len > own->stamp().size) {
                own->markStale();
                return fail(kStaleDatabaseText);
            }
            if (pending && sp.off == off + len) {
                len += sp.len;
                return {};
            }
            if (auto s = flush(); !s) return s;
            pending = true;
            off = sp.off;
            len = sp.len;
            return {};
        }
        if (auto s = flush(); !s) return s;
        auto t = sp.src->text(sp.off, sp.len);
        if (!t) return std::unexpected(t.error());
        return file.write(*t);
    }
};

}  // namespace

Result<StorePlan> planStore(const DbStore& st, const PlanPause& pause) {
    if (!st.loaded || st.path.empty())
        return fail("Baza pomiarów nie została wczytana — zapis wstrzymany, aby nie nadpisać pliku");
    for (;;) {
        StorePlan plan;
        plan.path = st.path;
        plan.old = st.source;
        plan.changes = st.changes;
        plan.text.reserve(std::min<std::size_t>(st.sizeHint, std::size_t{64} << 20));
        const Database& db = st.db;
        for (const Json& v : db.vehicles)
            if (auto s = checkWritable(v); !s) return std::unexpected(s.error());
        if (auto s = planHead(db, plan.text); !s) return std::unexpected(s.error());
        // A few hundred runs at a time: between them whoever waits for the
        // lock gets it. A change made meanwhile starts the plan again; only
        // the last state is wanted, and the change asked for a store.
        const std::size_t n = db.runs.size();
        bool changed = false;
        for (std::size_t b = 0; b < n && !changed; b += kPlanRuns) {
            std::size_t e = std::min(n, b + kPlanRuns);
            if (auto s = checkStorableRuns(db.runs, b, e); !s) return std::unexpected(s.error());
            if (auto s = planRuns(db, b, e, plan.text, plan.parts); !s) return std::unexpected(s.error());
            if (pause && e < n) {
                pause();
                changed = st.changes != plan.changes || st.db.runs.size() != n || st.path != plan.path ||
                          st.source != plan.old || !st.loaded;
            }
        }
        if (changed) continue;
        planTail(db, plan.text);
        // A span of a file an earlier store replaced is read where that store
        // put it: in the file being replaced now, so it is copied like the rest.
        for (PlannedPart& p : plan.parts)
            if (p.span) p.span = FileRunSource::resolve(*p.span);
        return plan;
    }
}

Status writePlan(StorePlan& plan) {
    // A power cut must leave the old or the new database, never a torn one:
    // the text goes to the .tmp file, which is flushed to disk before it is
    // renamed (write-through on Windows) over database.json. A failed write
    // leaves no .tmp behind.
    // The runs' spans in the file being replaced are copied from it, the
    // rest is written anew. The old file is checked to be the one loaded
    // before the first byte is copied and again after the last: nothing of
    // a file changed meanwhile reaches the new one.
    std::optional<InFile> old;
    if (plan.old) {
        auto f = plan.old->open();
        if (f) old = std::move(*f);
    }
    const FileRunSource* own = old ? plan.old.get() : nullptr;
    std::string tmp = plan.path + ".tmp";
    auto file = createTruncate(tmp);
    if (!file) return std::unexpected(file.error());
    OldFileCopy copy{*file, old ? &*old : nullptr, own, false, 0, 0, {}};
    plan.at.assign(plan.parts.size(), 0);
    Status s;
    std::uint64_t out = 0, hinted = 0;
    std::size_t from = 0;  // the text written up to here
    for (std::size_t i = 0; i < plan.parts.size() && s; ++i) {
        const PlannedPart& p = plan.parts[i];
        s = copy.text(std::string_view(plan.text).substr(from, p.pos - from));
        out += p.pos - from;
        from = p.pos;
        plan.at[i] = out;
        if (!s || !p.span) continue;  // a part made from memory is in the text
        s = copy.span(*p.span);
        out += p.len;
        // The disk starts on what is written while the rest is still being
        // made, so the flush at the end finds little left to do.
        if (out - hinted >= (std::uint64_t{32} << 20)) {
            if (s) s = copy.flush();
            file->startWriteback();
            hinted = out;
        }
    }
    if (s) s = copy.text(std::string_view(plan.text).substr(from));
    if (s) s = copy.flush();
    if (s && old) s = own->confirm(*old);
    if (s) s = file->sync();
    Status closed = file->close();
    if (s && !closed) s = closed;
    old.reset();  // Windows: no rename over a file held open without sharing delete
    // The new file's stamp, taken before the rename (which changes neither
    // its size nor its time), so that nothing can fail once it is in place.
    if (s && !stampOf(tmp, plan.stamp)) s = fail("Nie można odczytać " + tmp);
    if (!s) (void)removeFile(tmp);
    return s;
}

Status renamePlan(const StorePlan& plan, std::optional<InFile>* keep) {
    std::string tmp = plan.path + ".tmp";
    if (keep) {
        auto f = openRead(plan.path);
        if (f) *keep = std::move(*f);
    }
    Status s = replaceFile(tmp, plan.path, true);
    // A system that renames over no open file: once more without it.
    if (!s && keep && keep->has_value()) {
        keep->reset();
        s = replaceFile(tmp, plan.path, true);
    }
    if (!s) (void)removeFile(tmp);
    return s;
}

Status store(DbStore& st) {
    ++st.changes;
    auto plan = planStore(st);
    if (!plan) return std::unexpected(plan.error());
    if (auto s = writePlan(*plan); !s) return s;
    if (auto s = renamePlan(*plan); !s) return s;
    adoptPlan(st, *plan);
    return {};
}

void adoptPlan(DbStore& st, const StorePlan& plan) {
    auto next = std::make_shared<FileRunSource>(plan.path, plan.stamp);
    // Every span of the old file went somewhere in the new one: what still
    // points into the old file (a run kept for an undo, a copy of a run on
    // show, a run changed after the plan) reads from there now.
    if (plan.old) {
        std::vector<FileRunSource::Moved> moved;
        for (std::size_t i = 0; i < plan.parts.size(); ++i) {
            const PlannedPart& p = plan.parts[i];
            if (p.span && p.span->src == plan.old) moved.push_back({p.span->off, p.len, plan.at[i]});
        }
        std::sort(moved.begin(), moved.end(),
                  [](const FileRunSource::Moved& a, const FileRunSource::Moved& b) { return a.off < b.off; });
        plan.old->forward(next, std::move(moved));
    }
    st.sizeHint = plan.text.size();
    // A load in between (the file changed under the program) made another
    // file the database's: that one is left to be found stale.
    if (st.source != plan.old) return;
    st.source = next;
    if (st.changes != plan.changes) {
        // The database changed while the file was written: a run may no
        // longer be the one written, so only what provably is moves over
        // (spans of the old file); what is in memory stays there.
        auto rebase = [](Span& sp) { sp = FileRunSource::resolve(sp); };
        for (Run& r : st.db.runs) {
            if (const auto& sp = r.raw.span()) {
                Span moved = FileRunSource::resolve(*sp);
                if (moved.src != sp->src) r.raw.keep(std::move(moved), r.raw.count());
            }
            for (Run::Kept& k : r.kept) rebase(k.span);
        }
        return;
    }
    // From now on the spans are those of the new file, where every run's
    // samples and the result's lists were just written in the writer's own
    // form: what was built of them can go, and is read from there again
    // when wanted.
    for (Run& r : st.db.runs) r.kept.clear();
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        const PlannedPart& p = plan.parts[i];
        Run& r = st.db.runs[p.run];
        Span sp{next, plan.at[i], p.len};
        if (p.key.empty()) {
            r.raw.keep(std::move(sp), r.raw.count());
        } else {
            if (Json* res = r.fields.is_object() ? &r.fields["result"] : nullptr; res && res->is_object())
                res->erase(p.key);
            r.kept.push_back(Run::Kept{p.key, std::move(sp)});
        }
    }
}

}  // namespace vt
