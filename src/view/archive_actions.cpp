/*
 * Carries out the archive commands: copy now, open the folder, restore missing runs and delete
 * chosen runs. Each starts with begin(), which refuses during a capture and finds the folder. The
 * global lock is taken for single steps and is not held while a dialog is open, so restore and
 * delete check the capture and the database again after the answer. Both then change the database
 * in memory and hand persistArchive a callback that reverses the change.
 */
#include "view/archive_actions.h"

#include <memory>
#include <optional>

#include "model/plural.h"
#include "platform/files.h"
#include "reports/export_folder.h"

namespace vt::view {

namespace {

// The global lock for one step, or nothing in a test without one.
std::unique_lock<std::mutex> take(ArchiveEnv& env) {
    return env.lock ? std::unique_lock<std::mutex>(*env.lock) : std::unique_lock<std::mutex>();
}

// This and the next helpers give an unset callback a default: no capture running, the system
// clock, no status text, the standard archive folder.
bool busy(ArchiveEnv& env) { return env.busy && env.busy(); }
WallTime now(ArchiveEnv& env) { return env.now ? env.now() : std::chrono::system_clock::now(); }
void say(ArchiveEnv& env, const std::string& text) {
    if (env.status) env.status(text);
}
Result<std::string> folderOf(ArchiveEnv& env) { return env.folder ? env.folder() : archiveDir(); }

void open(ArchiveEnv& env, const std::string& folder, const std::string& message) {
    ExportContext ctx;
    ctx.status = env.status;
    ctx.openFolder = env.openFolder;
    ctx.window = env.window;
    openReportFolder(folder, message, ctx);
}

// Checks and the folder common to every action (steps before any dialog).
Result<std::string> begin(ArchiveEnv& env) {
    {
        auto held = take(env);
        if (busy(env)) return fail("Najpierw zakończ pomiar");
    }
    return folderOf(env);
}

}  // namespace

// Inside, vt::count is written with its namespace because the parameter of the same name hides the
// function.
Question restoreQuestion(std::size_t count) {
    return {"velTRACK — przywracanie",
            "Przywrócić brakujące pomiary z lokalnej kopii (" + vt::count(static_cast<std::int64_t>(count), kRunsNoun) +
                ")?\nIstniejące pomiary i pojazdy pozostaną bez zmian.",
            false};
}

Question deleteQuestion(std::size_t count) {
    return {"velTRACK — usuwanie",
            "Wybrano " + vt::count(static_cast<std::int64_t>(count), kRunsNoun) +
                ". Pojazdy pozostaną w bazie.\n\nTak — usuń i wykonaj kopię zapasową\nNie — usuń bez "
                "kopii zapasowej\nAnuluj — zachowaj pomiary",
            true};
}

Status archiveCopyNow(ArchiveEnv& env) {
    auto folder = begin(env);
    if (!folder) return std::unexpected(folder.error());
    Result<std::string> path;
    {
        // The lock covers only the backup; it is released before the folder is opened.
        auto held = take(env);
        path = archiveBackup(*folder, env.db->db, now(env));
    }
    if (!path) return std::unexpected(path.error());
    open(env, *folder, "Kopia: " + *path);
    return {};
}

Status openArchiveFolder(ArchiveEnv& env) {
    auto folder = begin(env);
    if (!folder) return std::unexpected(folder.error());
    // The folder may not exist before the first copy, so it is created before it is shown.
    if (auto s = makeDirs(*folder); !s) return s;
    open(env, *folder, "Kopie pomiarów");
    return {};
}

// The merge is worked out twice: once to tell the user how many runs are missing, and again after
// the answer, just before it is applied. An unset picker or an empty choice ends quietly as
// success.
Status restoreArchive(ArchiveEnv& env) {
    auto folder = begin(env);
    if (!folder) return std::unexpected(folder.error());
    if (!env.pickCopy) return {};
    auto picked = env.pickCopy();
    if (!picked) return std::unexpected(picked.error());
    if (picked->empty()) return {};
    auto bytes = readFile(*picked);
    if (!bytes) return std::unexpected(bytes.error());
    auto copy = decodeArchive(*bytes);
    // Frees the raw file contents once decoded, so they do not stay in memory while the question
    // is open.
    bytes->clear();
    bytes->shrink_to_fit();
    if (!copy) return std::unexpected(copy.error());

    std::size_t trial = 0;
    {
        auto held = take(env);
        auto m = mergeArchive(env.db->db, *copy);
        if (!m) return std::unexpected(m.error());
        trial = m->added;
    }
    if (trial == 0) {
        say(env, "Brak brakujących pomiarów do przywrócenia");
        return {};
    }
    // Without a way to ask, nothing is restored.
    if (!env.ask || env.ask(restoreQuestion(trial)) != Answer::yes) return {};

    // Held to the end of the function, so refresh and status run under the lock and must not take
    // it again: std::mutex is not recursive.
    auto held = take(env);
    if (busy(env)) return fail("Pomiar trwa");
    // The database may have changed while the question was open.
    auto m = mergeArchive(env.db->db, *copy);
    if (!m) return std::unexpected(m.error());
    if (m->added == 0) return {};
    // The backup comes before the change, and its failure stops the restore with the database
    // untouched.
    if (auto path = archiveBackup(*folder, env.db->db, now(env)); !path)
        return wrap("Nie utworzono kopii: ", path.error());
    // The undo data is shared so that the callback can be copied. The callback moves the data out,
    // so it can do its work only once.
    auto undo = std::make_shared<MergeUndo>(applyMerge(env.db->db, std::move(*copy), *m));
    if (auto s = persistArchive(*env.db, [undo](Database& db) { undoMerge(db, std::move(*undo)); }); !s) return s;
    if (env.refresh) env.refresh();
    say(env, "Przywrócono " + vt::count(static_cast<std::int64_t>(m->added), kRunsNoun));
    return {};
}

// Yes deletes after a backup, no deletes without one, and cancel, or no way to ask, keeps
// everything.
Status deleteArchiveRuns(ArchiveEnv& env, const IdSet& ids) {
    auto folder = begin(env);
    if (!folder) return std::unexpected(folder.error());
    if (ids.empty()) return fail("Zaznacz pomiary");
    Answer a = env.ask ? env.ask(deleteQuestion(ids.size())) : Answer::cancel;
    if (a == Answer::cancel) return {};

    auto held = take(env);
    if (busy(env)) return fail("Pomiar trwa");
    Database& db = env.db->db;
    // Counts the chosen runs that still exist, as some may have gone while the question was open.
    // With none left, it stops before making a backup.
    std::size_t present = 0;
    for (const Run& r : db.runs)
        if (ids.contains(recordId(r))) ++present;
    if (present == 0) return {};
    std::string copyText = "bez kopii";
    if (a == Answer::yes) {
        auto path = archiveBackup(*folder, db, now(env));
        if (!path) return wrap("Usuwanie anulowane — nie utworzono kopii: ", path.error());
        copyText = *path;
    }
    auto removal = std::make_shared<RunRemoval>(withoutRuns(db, ids));
    // Read now because the callback below moves the removal's contents out. The status uses this
    // number, not ids.size(): of 3 chosen runs with 1 already gone, the question said 3.
    std::size_t removed = removal->removed();
    if (auto s = persistArchive(*env.db, [removal](Database& d) { putBack(d, std::move(*removal)); }); !s) return s;
    // Reached only after persistArchive succeeded, so a failed save does not drop the ids.
    if (env.forget) env.forget(ids);
    if (env.refresh) env.refresh();
    say(env, "Usunięto " + vt::count(static_cast<std::int64_t>(removed), kRunsNoun) + ". Kopia: " + copyText);
    return {};
}

}  // namespace vt::view
