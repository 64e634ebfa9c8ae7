#include "store/db_source.h"

#include "store/db_format.h"

namespace vt {

Status FileRunSource::refuse() const {
    markStale();
    return fail(kStaleDatabaseText);
}

Status FileRunSource::confirm(const InFile& f) const {
    if (stale()) return refuse();
    auto now = f.stamp();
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
