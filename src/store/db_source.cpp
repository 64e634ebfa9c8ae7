/*
 * Reads spans of a checked database file back as text, samples or JSON. samples() and value() both
 * go through text(), which hands the span to the file that replaced this one or, if none did,
 * opens the path afresh. Failures here end in refuse(), which marks the source stale, so later
 * opens are refused too.
 */
#include "store/db_source.h"

#include <algorithm>

#include "store/db_format.h"

namespace vt {

void FileRunSource::forward(std::shared_ptr<const FileRunSource> to, std::vector<Moved> moved) const {
    std::lock_guard<std::mutex> l(movedMutex_);
    to_ = std::move(to);
    moves_ = std::move(moved);
    // Set last and under the lock: forwarded() tests the flag before locking, so a reader that
    // sees it true finds to_ and moves_ filled.
    moved_ = true;
}

std::shared_ptr<const FileRunSource> FileRunSource::forwarded(std::uint64_t& off, std::uint64_t len) const {
    if (!moved_) return nullptr;
    std::lock_guard<std::mutex> l(movedMutex_);
    // Finds the last move starting at or before off, which must cover the whole span. With a move
    // {off 100, len 50, to 900}, off 120 and len 20 end at 140, within 150, and off becomes 920;
    // len 40 would be turned down.
    auto it = std::upper_bound(moves_.begin(), moves_.end(), off,
                               [](std::uint64_t o, const Moved& m) { return o < m.off; });
    if (it == moves_.begin()) return nullptr;
    --it;
    if (off + len > it->off + it->len) return nullptr;
    off = it->to + (off - it->off);
    return to_;
}

Span FileRunSource::resolve(const Span& sp) {
    Span out = sp;
    // A chain is as long as the stores made while the span was held.
    while (const auto* f = dynamic_cast<const FileRunSource*>(out.src.get())) {
        if (!f->moved_) break;
        std::uint64_t off = out.off;
        auto to = f->forwarded(off, out.len);
        // No move covers the span: it stays at the last place reached, where text() will refuse
        // it.
        if (!to) break;
        out.src = std::move(to);
        out.off = off;
    }
    return out;
}

Status FileRunSource::refuse() const {
    markStale();
    return fail(kStaleDatabaseText);
}

Status FileRunSource::confirm(const InFile& f) const {
    if (stale()) return refuse();
    auto now = f.stamp();
    // A stamp that can't be read counts as a change.
    if (!now || !(*now == stamp_)) return refuse();
    return {};
}

Result<InFile> FileRunSource::open() const {
    if (stale()) return std::unexpected(refuse().error());
    auto f = openRead(path_);
    if (!f) return std::unexpected(refuse().error());
    if (auto s = confirm(*f); !s) return std::unexpected(s.error());
    return f;
}

Result<std::string> FileRunSource::text(std::uint64_t off, std::uint64_t len) const {
    // Comes before open(), so a stale source still serves spans that moved.
    if (moved_) {
        if (auto to = forwarded(off, len)) return to->text(off, len);
        return std::unexpected(refuse().error());
    }
    auto f = open();
    if (!f) return std::unexpected(f.error());
    if (off + len > stamp_.size) return std::unexpected(refuse().error());
    std::string out(static_cast<std::size_t>(len), '\0');
    if (auto s = f->readAt(off, out.data(), out.size()); !s) return std::unexpected(refuse().error());
    return out;
}

Result<Samples> FileRunSource::samples(std::uint64_t off, std::uint64_t len) const {
    auto t = text(off, len);
    if (!t) return std::unexpected(t.error());
    // This parser is given no source, so the list is built, not kept as a span again.
    auto s = parseSamples(*t);
    // The span parsed at the check; one that no longer does is another file.
    if (!s) return std::unexpected(refuse().error());
    return s;
}

Result<Json> FileRunSource::value(std::uint64_t off, std::uint64_t len) const {
    auto t = text(off, len);
    if (!t) return std::unexpected(t.error());
    auto v = parseValue(*t);
    if (!v) return std::unexpected(refuse().error());
    return v;
}

}  // namespace vt
