#include "capture/program_start.h"

#include <chrono>
#include <future>
#include <memory>

#include "app/app_state.h"
#include "app/crash_log.h"
#include "platform/files.h"
#include "platform/mapped_file.h"
#include "platform/message_box.h"
#include "store/database.h"
#include "store/db_format.h"
#include "store/store_queue.h"
#include "update/local_update.h"
#include "weather/weather_acquire.h"

namespace vt {

namespace {

// The one-time copy exists at every start but the first, and its check
// (read 150 MB, scan them) costs as much as half the database load. It
// reads nothing the load writes, so it runs beside the load; what it found
// is used once the load has succeeded. A copy whose stamp says a check has
// already found it whole is not read at all (releaseCopyStamp).
struct CopyCheck {
    enum Outcome { Missing, Valid, Other };
    struct Found {
        Outcome outcome = Other;
        std::string stamp;   // the copy's stamp taken before the check, when it could be
        bool known = false;  // the stamp said so: nothing was read
    };
    std::future<Found> result;
    MappedFile loaded;  // database.json as loaded, until releaseBackup has seen it
};

CopyCheck::Found checkExistingCopy(const std::string& path) {
    CopyCheck::Found f;
    // Taken before the check: a copy replaced while it is read then has
    // another stamp than the one remembered for it.
    if (auto stamp = releaseCopyStamp(path)) {
        f.stamp = std::move(*stamp);
        if (releaseCopyKnown(path, f.stamp)) {
            f.outcome = CopyCheck::Valid;
            f.known = true;
            return f;
        }
    }
    auto existing = mapFile(releaseCopyPath(path));
    if (!existing) {
        f.outcome = existing.error().code == kNotFound ? CopyCheck::Missing : CopyCheck::Other;
        return f;
    }
    // Its pages are handed back as the check passes them: the copy is as big
    // as the database once was, and holding it would double the start's memory.
    const MappedFile& m = *existing;
    auto next = checkDatabase(m.text(), 0, [&m](std::size_t off, std::size_t len) { m.dropPages(off, len); });
    f.outcome = next && *next > 0 ? CopyCheck::Valid : CopyCheck::Other;
    return f;
}

// A load begun on its own thread: the very steps of the start, into a
// database of its own, so that nothing the window reads meanwhile is
// written under it. Installed by the window's thread, under the lock.
struct PendingLoad {
    DbStore db;
    AppState notices;  // what the copy's step has to say, taken over at the end
    WeatherState weather;
    std::future<StartupServices::LoadOutcome> result;
};

}  // namespace

StartupServices startupServices(AppState& app, DbStore& db, WeatherState& weather,
                                std::function<void(const std::string&)> infoBox) {
    StartupServices s;
    s.updateHelper = [&app, infoBox](const std::vector<std::string>& args) {
        HelperEnv env = systemHelperEnv();
        env.done = [infoBox](const std::string& text) {
            if (infoBox)
                infoBox(text);
            else
                showErrorBox("velTRACK", text);
        };
        env.fatal = [&app](const Error& e) { fatal(app, e); };
        return updateHelper(args, env);
    };
    s.loadWeatherConsent = [&weather](const std::string& dir) { loadWeatherConsent(weather, dir); };
    auto check = std::make_shared<CopyCheck>();
    s.loadDatabase = [&db, check](const std::string& path, std::string_view* bytes) {
        check->result = std::async(std::launch::async, [path] { return checkExistingCopy(path); });
        auto loaded = loadDatabase(db, path, &check->loaded);
        *bytes = check->loaded.text();
        return loaded;
    };
    s.releaseBackup = [&app, &db, check](const std::string& path, std::string_view bytes) -> Status {
        CopyCheck::Found f = check->result.valid() ? check->result.get() : CopyCheck::Found{};
        CopyCheck::Outcome found = f.outcome;
        Status s;
        if (found != CopyCheck::Valid) {
            std::string notice;
            s = releaseBackup(path, bytes, &notice);
            if (s && !notice.empty()) app.startupNotice = notice;
        } else if (db.fileNext <= 0) {
            // The copy is known good; what remains of releaseBackup is the
            // check of the bytes just loaded. They parsed a moment ago, so
            // only their counter can fail it.
            s = fail("invalid database sequence");
        } else if (!f.known && !f.stamp.empty()) {
            rememberReleaseCopy(path, f.stamp);
        }
        check->loaded.reset();
        return s;
    };
    // The check writes nothing, the copy's stamp included; it uses one that
    // a start has left.
    s.checkReleaseBackup = [&app, &db, check](const std::string& path, std::string_view bytes) -> Status {
        CopyCheck::Outcome found = check->result.valid() ? check->result.get().outcome : CopyCheck::Other;
        Status s;
        if (found == CopyCheck::Other) {
            auto r = checkReleaseBackup(path, bytes);
            if (!r) s = std::unexpected(r.error());
            else app.startupNotice = releaseCopyNotice(*r, path, false);
        } else if (db.fileNext <= 0) {
            // A good copy or none (the start would make it): either way what
            // remains is the counter of the bytes just loaded.
            s = fail("invalid database sequence");
        }
        check->loaded.reset();
        return s;
    };
    auto pending = std::make_shared<PendingLoad>();
    s.beginDatabaseLoad = [pending](const std::string& path) {
        pending->result = std::async(std::launch::async, [pending, path] {
            StartupServices inner = startupServices(pending->notices, pending->db, pending->weather);
            StartupServices::LoadOutcome out;
            std::string_view bytes;
            auto loaded = inner.loadDatabase(path, &bytes);
            if (!loaded) {
                out.status = std::unexpected(loaded.error());
            } else if (*loaded) {
                out.status = inner.releaseBackup(path, bytes);
                out.backupFailed = !out.status;
            }
            return out;
        });
    };
    s.finishDatabaseLoad = [&app, &db, pending]() -> std::optional<StartupServices::LoadOutcome> {
        if (!pending->result.valid() || pending->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return std::nullopt;
        StartupServices::LoadOutcome out = pending->result.get();
        if (out.status) {
            // Whatever was read of the empty database meanwhile is read again.
            std::uint64_t changes = db.changes;
            StoreQueue* writer = db.writer;  // the program's, not the loader's
            db = std::move(pending->db);
            db.writer = writer;
            db.changes = changes + 1;
            if (!pending->notices.startupNotice.empty()) app.startupNotice = pending->notices.startupNotice;
        }
        return out;
    };
    return s;
}

}  // namespace vt
