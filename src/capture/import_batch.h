#pragma once
// Where the runs of one imported log go: into the database in memory as its
// pulls are analysed, and onto disk in one write when the log is done. A log
// of forty pulls is one write of the database, not forty; a write that fails
// takes every run (and a card made for them) out again, so the import either
// happened as a whole or not at all.
//
// Also what ties a log to its runs: the digest of its bytes, kept in each
// run's profile, by which a log imported before is known again.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/gps.h"
#include "platform/local_time.h"
#include "store/database.h"

namespace vt {

// Profile key of the SHA-256 (hex) of the log bytes a run was imported from.
inline constexpr const char* kLogDigestKey = "log_sha256";

std::string logDigest(std::string_view bytes);

// Ids of the runs imported from the log with that digest, ascending.
std::vector<std::int64_t> runsOfLog(const Database& db, const std::string& digest);

// "Ten dziennik został już zaimportowany: pomiary 12–18" (a single run:
// "pomiar 12"; ids that do not follow each other are listed).
std::string alreadyImported(const std::vector<std::int64_t>& ids);

// The parameters of an import onto the card `cardId`: the card's fields over
// them, its id as the runs' vehicle. "Brak pojazdu #%d w bazie" when there is
// no such card.
Result<Json> onCard(const Database& db, Json params, std::int64_t cardId);

class ImportBatch {
public:
    explicit ImportBatch(DbStore& st, std::function<WallTime()> now = {});
    ImportBatch(const ImportBatch&) = delete;
    ImportBatch& operator=(const ImportBatch&) = delete;

    // The program's computation with `save` appending here.
    CaptureHooks hooks();
    // A new card named `name` made from the parameters (the eight card
    // fields but the name left empty), kept with the runs; its id. The
    // returned parameters carry it.
    Result<Json> newCard(const Json& params, const std::string& name);
    // Writes the database once; on failure everything added is taken out.
    Status commit();
    // Takes everything added out without writing.
    void rollback();
    std::size_t runs() const { return runs_; }

private:
    DbStore& st_;
    std::function<WallTime()> now_;
    std::int64_t next_;
    std::size_t vehicles_;
    std::size_t runs_ = 0;
};

}  // namespace vt
