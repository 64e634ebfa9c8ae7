#pragma once
// The file a loaded database keeps its runs' samples and curves in. Every
// read opens the file afresh and first compares its size and modification
// time with those of the file that was checked: a file replaced or changed
// meanwhile is refused, and stays refused, before a byte of it is used.
#include <atomic>
#include <memory>
#include <string>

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

private:
    Status refuse() const;
    std::string path_;
    FileStamp stamp_;
    mutable std::atomic<bool> stale_{false};
};

// The text the refusals carry: what happened and what the program does.
inline constexpr const char* kStaleDatabaseText =
    "Plik bazy pomiarów zmienił się na dysku od chwili wczytania — nie odczytano z niego pomiaru; baza zostanie wczytana ponownie";

}  // namespace vt
