#pragma once
// The file a loaded database keeps its runs' samples and curves in. Every
// read opens the file afresh and first compares its size and modification
// time with those of the file that was checked: a file replaced or changed
// meanwhile is refused, and stays refused, before a byte of it is used.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/run.h"
#include "platform/in_file.h"

namespace vt {

class FileRunSource final : public RunSource {
public:
    FileRunSource(std::string path, FileStamp stamp) : path_(std::move(path)), stamp_(stamp) {}

    Result<Samples> samples(std::uint64_t off, std::uint64_t len) const override;
    Result<Json> value(std::uint64_t off, std::uint64_t len) const override;
    Result<std::string> text(std::uint64_t off, std::uint64_t len) const override;
    bool stale() const override { return stale_.load(); }

    // The file opened and found to be the one checked; otherwise the
    // refusal (and the source is stale from then on).
    Result<InFile> open() const;
    // Whether an open file is still the one checked (taken after a copy out
    // of it, so a change during the copy is caught as well).
    Status confirm(const InFile& f) const;
    const std::string& path() const { return path_; }
    const FileStamp& stamp() const { return stamp_; }
    void markStale() const { stale_ = true; }

    // Where a span of this file went in the file that replaced it.
    struct Moved {
        std::uint64_t off = 0, len = 0, to = 0;
    };
    // This file was replaced by a store that wrote these spans of it into
    // `to` (moved sorted by off): a span still held somewhere (a run kept
    // in an undo, a copy of a shown run) is read from there from now on,
    // and one that was not written is refused.
    void forward(std::shared_ptr<const FileRunSource> to, std::vector<Moved> moved) const;
    // The span's place now: in the file it went to, followed to the newest
    // one; the span itself when its file is still in place or it moved
    // nowhere.
    static Span resolve(const Span& sp);

private:
    Status refuse() const;
    std::shared_ptr<const FileRunSource> forwarded(std::uint64_t& off, std::uint64_t len) const;
    std::string path_;
    FileStamp stamp_;
    mutable std::atomic<bool> stale_{false};
    mutable std::atomic<bool> moved_{false};
    mutable std::mutex movedMutex_;
    mutable std::shared_ptr<const FileRunSource> to_;
    mutable std::vector<Moved> moves_;
};

// The text the refusals carry: what happened and what the program does.
inline constexpr const char* kStaleDatabaseText =
    "Plik bazy pomiarów zmienił się na dysku od chwili wczytania — nie odczytano z niego pomiaru; baza zostanie wczytana ponownie";

}  // namespace vt
