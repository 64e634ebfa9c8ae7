#pragma once
// The run record and the in-memory database value.
//
// A run is a string-keyed record like every other, but its "raw" list is
// kept as typed samples: runs hold thousands of them and the whole database
// lives in memory. Everything else of the run (id, vehicle_id, created,
// label, demo, profile, result and any unknown key) stays in `fields`.
//
// The bulk of a loaded run (its samples and the result's lists: the curve,
// the curve before the RPM filter) need not be in memory at all: after the
// check at start they stay where they are in the file, as spans, and are
// built when first used. A span always holds
// exactly the text the writer would make of it, so a store may copy it
// byte for byte instead of building and writing it again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/error.h"
#include "model/json.h"
#include "model/sample.h"

namespace vt {

// A result's list is kept in the file from this length of text on; shorter
// ones cost less built than kept.
inline constexpr std::uint64_t kKeptListBytes = 512;

// The file the spans of a load point into. Reads refuse (and keep
// refusing) once the file is no longer the one that was checked.
class RunSource {
public:
    virtual ~RunSource() = default;
    virtual Result<Samples> samples(std::uint64_t off, std::uint64_t len) const = 0;
    virtual Result<Json> value(std::uint64_t off, std::uint64_t len) const = 0;
    // The span's text itself, exactly as it stands in the file.
    virtual Result<std::string> text(std::uint64_t off, std::uint64_t len) const = 0;
    virtual bool stale() const = 0;
};

struct Span {
    std::shared_ptr<const RunSource> src;
    std::uint64_t off = 0, len = 0;
};

// A run's samples: a vector in memory, or a span of the file built into one
// on first use. Reading never changes what the run holds; any access that
// could change the samples cuts them loose from the file for good.
class LazySamples {
public:
    LazySamples() = default;
    LazySamples(Samples s) : v_(std::move(s)) {}  // NOLINT: a plain list is a run's samples
    LazySamples& operator=(Samples s) {
        v_ = std::move(s);
        span_.reset();
        built_ = false;
        return *this;
    }

    const Samples& get() const {
        if (span_ && !built_) build();
        return v_;
    }
    Samples& mut() {
        get();
        span_.reset();
        built_ = false;
        return v_;
    }
    operator const Samples&() const { return get(); }  // NOLINT

    std::size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    Samples::const_iterator begin() const { return get().begin(); }
    Samples::const_iterator end() const { return get().end(); }
    Samples::iterator begin() { return mut().begin(); }
    Samples::iterator end() { return mut().end(); }
    const Sample& operator[](std::size_t i) const { return get()[i]; }
    const Sample& at(std::size_t i) const { return get().at(i); }
    Sample& operator[](std::size_t i) { return mut()[i]; }
    const Sample& front() const { return get().front(); }
    const Sample& back() const { return get().back(); }
    Sample& front() { return mut().front(); }
    Sample& back() { return mut().back(); }
    void push_back(const Sample& s) { mut().push_back(s); }
    void push_back(Sample&& s) { mut().push_back(std::move(s)); }
    template <class... A>
    Sample& emplace_back(A&&... a) {
        return mut().emplace_back(std::forward<A>(a)...);
    }
    void reserve(std::size_t n) { mut().reserve(n); }
    void clear() { *this = Samples(); }

    // The samples themselves, moved out; the run is left with none.
    Samples take() {
        Samples out = std::move(mut());
        v_.clear();
        return out;
    }

    // Kept in the file and not built (the check at start counted them).
    bool lazy() const { return span_ && !built_; }
    const std::optional<Span>& span() const { return span_; }
    std::size_t count() const { return span_ && !built_ ? count_ : v_.size(); }
    // From now on the samples are the span's, not built.
    void keep(Span s, std::size_t count) {
        Samples().swap(v_);
        span_ = std::move(s);
        count_ = count;
        built_ = false;
    }
    // Frees the built samples of a span; they are built again when used.
    void drop() {
        if (span_ && built_) keep(*span_, v_.size());
    }

private:
    void build() const;
    mutable Samples v_;
    mutable bool built_ = false;
    std::optional<Span> span_;  // while set, v_ (once built) is the span's content
    std::size_t count_ = 0;
};

struct Run {
    Json fields = Json::object();  // every key except "raw"
    LazySamples raw;
    // False when the stored "raw" was not a list of records; it then stays
    // in fields["raw"] verbatim and `raw` is empty.
    bool rawTyped = true;
    // Lists of the result still in the file (in key order): fields["result"]
    // lacks them until result() or record() build them in.
    struct Kept {
        std::string key;
        Span span;
    };
    std::vector<Kept> kept;

    double id() const { return num(fields, "id"); }
    const Json& profile() const { return get(fields, "profile"); }
    const Json& result() const {
        buildKept();
        return get(fields, "result");
    }
    // The result's values without the lists still in the file: what a list
    // of many runs reads (peaks, kinds, the algorithm), building nothing.
    const Json& summary() const { return get(fields, "result"); }
    // Every key but "raw", the result's lists included.
    const Json& record() const {
        buildKept();
        return fields;
    }
    std::string label() const { return str(fields, "label"); }
    bool demo() const { return isTrue(fields, "demo"); }
    // Complete when "profile" and "result" are records.
    bool complete() const { return profile().is_object() && get(fields, "result").is_object(); }

    // Frees what was built of the spans still held (the samples; a list of
    // the result once built lives in fields).
    void drop() { raw.drop(); }

private:
    void buildKept() const;
};

struct Database {
    std::vector<Json> vehicles;
    std::vector<Run> runs;  // newest first
    std::int64_t next = 1;
};

// A run as one JSON value (for tools and tests; the database writes runs
// without building this).
Json runToJson(const Run& r);
Run runFromJson(const Json& j);

// Called whenever a span could not be read (its file changed under the
// program): the samples or lists are then empty.
void noteLazyReadFailure(const Error& e);
// The last such failure since the last call, taken.
std::optional<Error> takeLazyReadFailure();

}  // namespace vt
