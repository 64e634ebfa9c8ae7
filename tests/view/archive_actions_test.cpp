#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "store/archive_copy.h"
#include "support/archive_fixture.h"
#include "support/testutil.h"
#include "view/archive_actions.h"

namespace vt {
namespace {

using namespace vt::view;

namespace fs = std::filesystem;
using test::archiveCard;
using test::archiveRun;
using test::dbText;

// Keeps the stored order, so comparing the result checks the order of the runs as well as which
// ones are there.
std::vector<std::int64_t> runIds(const Database& db) {
    std::vector<std::int64_t> ids;
    for (const vt::Run& r : db.runs) ids.push_back(recordId(r));
    return ids;
}

std::size_t filesIn(const fs::path& p) {
    // A directory_iterator on a missing folder throws, so a folder that was not created yet is
    // counted as empty.
    if (!fs::exists(p)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(p), fs::directory_iterator()));
}

class ArchiveActions : public ::testing::Test {
protected:
    test::TempDir dir;
    DbStore st;
    std::mutex lock;
    ArchiveEnv env;
    bool measuring = false;
    std::vector<std::string> said, asked, opened;
    // Used up from the front, one for each question; with none left the answer is cancel.
    std::vector<Answer> answers;
    // Runs while a question is open, to change the state between the first check and the user's
    // answer.
    std::function<void()> whileAsking;
    std::string picked;
    IdSet forgotten;
    int refreshed = 0;

    // Not created by SetUp: the first copy has to create it, and one test puts a file in its
    // place.
    fs::path copies() const { return dir.path() / "Kopie pomiarów"; }
    std::string file() const { return test::readFile(dir.path() / kDatabaseFile); }

    void SetUp() override {
        // The file does not exist yet, so this also relies on a missing database loading as an
        // empty one. It ties st to the path, which store() is not given again.
        ASSERT_TRUE(loadDatabase(st, utf8(dir.path() / kDatabaseFile)));
        st.db.vehicles = {archiveCard(1, "Golf"), archiveCard(2, "Passat")};
        // Runs are kept newest first. Cards and runs take their ids from one series: 1 and 2 are
        // cards, 3 to 5 are runs, and 6 is the next free id.
        st.db.runs = {archiveRun(5, 2, "2024-03-07 10:00:00", "MOD", "Passat"),
                      archiveRun(4, 1, "2024-03-06 10:00:00", "MOD", "Golf"),
                      archiveRun(3, 1, "2024-03-05 10:00:00", "BASE", "Golf")};
        st.db.next = 6;
        ASSERT_TRUE(store(st));
        env.db = &st;
        env.lock = &lock;
        env.busy = [this] { return measuring; };
        env.folder = [this]() -> Result<std::string> { return utf8(copies()); };
        env.pickCopy = [this]() -> Result<std::string> { return picked; };
        env.ask = [this](const Question& q) {
            asked.push_back(q.caption + "|" + q.text);
            // The question's message loop runs without the lock, as the window's does.
            EXPECT_TRUE(lock.try_lock());
            // The successful try_lock above took the mutex, so it has to be released before
            // whileAsking, which may lock it itself.
            lock.unlock();
            if (whileAsking) whileAsking();
            Answer a = answers.empty() ? Answer::cancel : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return a;
        };
        env.openFolder = [this](const std::string& f) -> Status {
            opened.push_back(f);
            return {};
        };
        env.status = [this](const std::string& t) { said.push_back(t); };
        env.forget = [this](const IdSet& ids) { forgotten = ids; };
        env.refresh = [this] { ++refreshed; };
    }

    // Returns the last path the iterator yields. That order is unspecified, so call this while the
    // folder holds no other copy.
    std::string copyNow() {
        EXPECT_TRUE(archiveCopyNow(env));
        std::string last;
        for (const auto& e : fs::directory_iterator(copies())) last = utf8(e.path());
        return last;
    }
};

TEST_F(ArchiveActions, CopyNowWritesAndOpensTheFolder) {
    ASSERT_TRUE(archiveCopyNow(env));
    ASSERT_EQ(filesIn(copies()), 1u);
    std::string path = utf8(fs::directory_iterator(copies())->path());
    EXPECT_EQ(test::readFile(fsPath(path)), file());
    EXPECT_EQ(said.back(), "Kopia: " + path + " • " + utf8(copies()));
    EXPECT_EQ(opened, std::vector<std::string>{utf8(copies())});
    // The copy is already written when the folder is opened, so a shell that fails is reported in
    // the status text and not as an error.
    env.openFolder = [](const std::string&) -> Status { return fail("no shell"); };
    ASSERT_TRUE(openArchiveFolder(env));
    EXPECT_EQ(said.back(), "Kopie pomiarów — nie można otworzyć folderu: " + utf8(copies()));
    measuring = true;
    EXPECT_EQ(archiveCopyNow(env).error().message, "Najpierw zakończ pomiar");
    EXPECT_EQ(filesIn(copies()), 1u);
}

TEST_F(ArchiveActions, DeleteAsksWithCancelFirstAndCopiesOnYes) {
    std::string before = file();
    // Cancel (also the default: no answer given) keeps everything.
    EXPECT_TRUE(deleteArchiveRuns(env, {4, 3}));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "velTRACK — usuwanie|Wybrano 2 pomiary. Pojazdy pozostaną w bazie.\n\nTak — usuń i wykonaj kopię "
              "zapasową\nNie — usuń bez kopii zapasowej\nAnuluj — zachowaj pomiary");
    EXPECT_EQ(deleteQuestion(2).withCancel, true);
    EXPECT_EQ(file(), before);

    answers = {Answer::yes};
    ASSERT_TRUE(deleteArchiveRuns(env, {4, 3, 77}));
    EXPECT_EQ(runIds(st.db), (std::vector<std::int64_t>{5}));
    EXPECT_EQ(st.db.vehicles.size(), 2u) << "cards stay";
    EXPECT_EQ(st.db.next, 6);
    EXPECT_EQ(file(), dbText(st.db));
    ASSERT_EQ(filesIn(copies()), 1u);
    std::string copy = utf8(fs::directory_iterator(copies())->path());
    EXPECT_EQ(test::readFile(fsPath(copy)), before) << "the copy holds the runs as they were";
    EXPECT_EQ(said.back(), "Usunięto 2 pomiary. Kopia: " + copy);
    EXPECT_EQ(forgotten, (IdSet{4, 3, 77}));
    EXPECT_EQ(refreshed, 1);

    answers = {Answer::no};
    ASSERT_TRUE(deleteArchiveRuns(env, {5}));
    EXPECT_TRUE(st.db.runs.empty());
    EXPECT_EQ(said.back(), "Usunięto 1 pomiar. Kopia: bez kopii");
    EXPECT_EQ(filesIn(copies()), 1u);
    EXPECT_EQ(deleteArchiveRuns(env, {}).error().message, "Zaznacz pomiary");
}

TEST_F(ArchiveActions, DeleteWithoutACopyFolderDeletesNothing) {
    std::string before = file();
    // A plain file under the folder's name keeps the folder from being created, so the copy fails.
    test::writeFile(copies(), "a file in the way");
    answers = {Answer::yes};
    Status s = deleteArchiveRuns(env, {4});
    ASSERT_FALSE(s);
    // A prefix test; the rest of the message is the reason for the failure and may differ between
    // systems.
    EXPECT_EQ(s.error().message.rfind("Usuwanie anulowane — nie utworzono kopii: ", 0), 0u) << s.error().message;
    EXPECT_EQ(file(), before);
    // The copy comes before the deletion, so the failure has to leave the runs in memory too, not
    // just the file.
    EXPECT_EQ(dbText(st.db), before);
    EXPECT_TRUE(forgotten.empty());
}

TEST_F(ArchiveActions, AMeasurementStartedDuringTheQuestionStopsIt) {
    std::string before = file();
    answers = {Answer::no};
    // The first check for a measurement has already passed by now, so it takes a second one after
    // the answer to stop the deletion. Its message differs from that of the first.
    whileAsking = [this] { measuring = true; };
    EXPECT_EQ(deleteArchiveRuns(env, {4}).error().message, "Pomiar trwa");
    EXPECT_EQ(file(), before);
}

TEST_F(ArchiveActions, RestoreAddsTheMissingRunsAfterAsking) {
    std::string copy = copyNow();
    picked = copy;
    EXPECT_TRUE(restoreArchive(env));
    EXPECT_EQ(said.back(), "Brak brakujących pomiarów do przywrócenia");
    EXPECT_TRUE(asked.empty());

    answers = {Answer::no};
    ASSERT_TRUE(deleteArchiveRuns(env, {5, 4, 3}));
    std::string emptied = file();
    answers = {Answer::no};
    EXPECT_TRUE(restoreArchive(env));
    EXPECT_EQ(asked.back(),
              "velTRACK — przywracanie|Przywrócić brakujące pomiary z lokalnej kopii (3 pomiary)?\nIstniejące pomiary i "
              "pojazdy pozostaną bez zmian.");
    EXPECT_EQ(file(), emptied) << "No keeps the database";

    answers = {Answer::yes};
    std::size_t copiesBefore = filesIn(copies());
    ASSERT_TRUE(restoreArchive(env));
    EXPECT_EQ(runIds(st.db), (std::vector<std::int64_t>{5, 4, 3}));
    EXPECT_EQ(file(), test::readFile(fsPath(copy)));
    EXPECT_EQ(said.back(), "Przywrócono 3 pomiary");
    EXPECT_EQ(filesIn(copies()), copiesBefore + 1) << "a copy of the database before the restore";
}

TEST_F(ArchiveActions, RestoreMergesAgainAfterTheQuestion) {
    std::string copy = copyNow();
    picked = copy;
    answers = {Answer::no};
    ASSERT_TRUE(deleteArchiveRuns(env, {5, 4}));
    answers = {Answer::yes};
    // While the question is open, run 4 comes back by another way.
    whileAsking = [this] {
        std::lock_guard<std::mutex> g(lock);
        st.db.runs.insert(st.db.runs.begin(), archiveRun(4, 1, "2024-03-06 10:00:00", "MOD", "Golf wrócił"));
    };
    ASSERT_TRUE(restoreArchive(env));
    EXPECT_NE(asked.back().find("(2 pomiary)?"), std::string::npos) << asked.back();
    EXPECT_EQ(said.back(), "Przywrócono 1 pomiar");
    EXPECT_EQ(runIds(st.db), (std::vector<std::int64_t>{5, 4, 3}));
    EXPECT_EQ(str(find(st.db.runs, 4)->profile(), "name"), "Golf wrócił") << "the stored run wins";
}

TEST_F(ArchiveActions, BadCopiesAreRefusedAndChangeNothing) {
    std::string before = file();
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // nullptr: any parser message
    };
    std::string good = file();
    // In the first row id 2 collides, since in this database it belongs to the Passat card. The
    // next two have a free id range but break on a fraction and on a missing result.
    const Case cases[] = {
        {"another database", R"({"vehicles":[],"runs":[{"id":2,"profile":{},"result":{}}],"next":3})",
         "Konflikt ID 2 — kopia z innej bazy?"},
        {"a broken id", R"({"vehicles":[],"runs":[{"id":7.5,"profile":{},"result":{}}],"next":9})",
         "Nieprawidłowy identyfikator w kopii"},
        {"an incomplete run", R"({"vehicles":[],"runs":[{"id":7,"profile":{}}],"next":9})", "Niepełny pomiar w kopii"},
        {"a truncated copy", good.substr(0, good.size() / 2), nullptr},
        {"not a copy", "<html>", nullptr},
    };
    for (const Case& c : cases) {
        test::writeFile(dir.path() / "kopia.json", c.text);
        picked = utf8(dir.path() / "kopia.json");
        // A yes is waiting, so a question asked by mistake would go on to the restore and show up
        // in the comparisons below.
        answers = {Answer::yes};
        Status s = restoreArchive(env);
        ASSERT_FALSE(s) << c.what;
        if (c.error) {
            EXPECT_EQ(s.error().message, c.error) << c.what;
        }
        EXPECT_EQ(file(), before) << c.what;
        EXPECT_EQ(dbText(st.db), before) << c.what;
    }
    EXPECT_TRUE(asked.empty()) << "nothing to ask about a copy that cannot be restored";
    picked = utf8(dir.path() / "nie-ma.json");
    EXPECT_FALSE(restoreArchive(env));
    picked.clear();
    EXPECT_TRUE(restoreArchive(env)) << "a cancelled dialog is no error";
}

TEST_F(ArchiveActions, AFailedWriteLeavesTheArchiveAsItWas) {
    // Holds run 4, which is deleted next, so the restore below has something to write and cannot
    // end early with nothing missing.
    std::string copy = copyNow();
    answers = {Answer::no};
    ASSERT_TRUE(deleteArchiveRuns(env, {4}));
    std::string before = file();
    // The save goes through a temporary file of this name; a folder in its place makes every write
    // from here on fail.
    fs::create_directory(dir.path() / "database.json.tmp");
    picked = copy;
    answers = {Answer::yes};
    EXPECT_FALSE(restoreArchive(env));
    // The merged runs must not stay in memory when the write fails, or the next successful save
    // would store them unnoticed.
    EXPECT_EQ(dbText(st.db), before);
    answers = {Answer::no};
    EXPECT_FALSE(deleteArchiveRuns(env, {5, 3}));
    EXPECT_EQ(dbText(st.db), before);
    EXPECT_EQ(file(), before);
    // {4} is left from the deletion that worked. Finding {5, 3} here would mean that the view was
    // told to drop runs which are still in the archive.
    EXPECT_TRUE(forgotten.empty() || forgotten == IdSet{4});
}

}  // namespace
}  // namespace vt
