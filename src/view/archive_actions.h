#pragma once
// The archive page's copy, restore and delete actions, with the questions
// they ask and the order of their steps. The window supplies the dialogs
// (a file picker, a message box) and the folder opener; everything else is
// here and runs natively in the tests.
//
// The lock: each step that reads or changes the database holds the global
// lock, and none holds it while a question or a dialog is open (their message
// loops run the periodic tick, which takes the lock too). So a restore
// merges again after its question, and both actions check again that no
// measurement has started meanwhile. The window keeps a second action out
// with its modal-dialog flag while one runs.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "model/error.h"
#include "platform/local_time.h"
#include "store/archive_copy.h"
#include "store/database.h"

namespace vt::view {

enum class Answer { yes, no, cancel };

struct Question {
    std::string caption;
    std::string text;
    bool withCancel = false;  // Yes / No / Cancel, Cancel the default; else Yes / No, No the default
};

struct ArchiveEnv {
    DbStore* db = nullptr;
    std::mutex* lock = nullptr;           // the global lock; none in single-threaded tests
    std::function<bool()> busy;           // countdown, capture armed / recording / coasting
    std::function<Result<std::string>()> folder;  // the copies folder; archiveDir when empty
    std::function<WallTime()> now;        // system clock when empty
    std::function<Result<std::string>()> pickCopy;  // chosen path, "" when cancelled
    std::function<Answer(const Question&)> ask;
    std::function<Status(const std::string&)> openFolder;  // the shell's when empty
    void* window = nullptr;  // owner of what the shell shows
    std::function<void(const std::string&)> status;
    // After a deletion, with the lock held: forget the current run, the
    // reference run, the capture's run and the announced run if deleted.
    std::function<void(const IdSet& deleted)> forget;
    // The three lists, with the lock held.
    std::function<void()> refresh;
};

Question restoreQuestion(std::size_t count);
Question deleteQuestion(std::size_t count);

// 174 "Utwórz kopię": a copy now, then the folder opened.
Status archiveCopyNow(ArchiveEnv& env);
// 176 "Folder kopii": the folder made when missing, then opened.
Status openArchiveFolder(ArchiveEnv& env);
// 175 "Przywróć kopię": the runs the database lacks from a picked copy.
Status restoreArchive(ArchiveEnv& env);
// 172 / 173: delete the runs of ids (the selection, or every listed row).
Status deleteArchiveRuns(ArchiveEnv& env, const IdSet& ids);

}  // namespace vt::view
