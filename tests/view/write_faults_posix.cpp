// Every archive change against a data folder that cannot be written: a
// read-only file system and a full one, each a small tmpfs of its own (so
// root, who ignores permission bits, meets the failure too). Skipped, saying
// so, where mounting is not allowed.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "platform/files.h"
#include "reports/png_encode.h"
#include "store/archive_copy.h"
#include "store/store_queue.h"
#include "support/archive_fixture.h"
#include "support/testutil.h"
#include "view/archive_actions.h"
#include "view/archive_lists.h"
#include "view/cards_photo.h"
#include "view/cards_rules.h"
#include "view/names_rules.h"

namespace vt {
namespace {

using namespace vt::view;

namespace fs = std::filesystem;
using test::archiveCard;
using test::archiveRun;
using test::dbText;

enum class Fault { readOnly, full };

// Owns one mount for its lifetime. mounted_ records whether the mount took, so the destructor
// detaches only what the constructor attached. The fixture builds it in place in an optional, so
// it is never copied and the unmount happens once.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=512k,mode=0700") == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    bool readOnly() { return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=512k") == 0; }
    // Fills the disk to the last byte.
    void fill() {
        std::ofstream f(at_ / "filler", std::ios::binary);
        std::string block(4096, 'x');
        while (f.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
        f.close();
        // Single bytes in a second file use up a remainder smaller than one block, so that even a
        // short file written afterwards finds no room.
        std::ofstream g(at_ / "filler2", std::ios::binary);
        while (g.put('x')) {
        }
    }

private:
    fs::path at_;
    bool mounted_ = false;
    std::string why_;
};

struct Snapshot {
    std::string memory, file, photo;
    std::int64_t next;
    std::size_t cards;
    RunLists lists;
    bool operator==(const Snapshot& o) const {
        return memory == o.memory && file == o.file && photo == o.photo && next == o.next && cards == o.cards &&
               lists.vehicleItems == o.lists.vehicleItems && lists.archiveRows == o.lists.archiveRows &&
               lists.refItems == o.lists.refItems && lists.archiveIds == o.lists.archiveIds;
    }
};

// Both parameters share one setup: a healthy disk is filled with a known archive, then broken as
// the last step. Members are destroyed in reverse order, so disk is unmounted before dir goes.
class WriteFaults : public ::testing::TestWithParam<Fault> {
protected:
    test::TempDir dir;
    std::optional<SmallDisk> disk;
    DbStore st;
    // data() is the mount point and breaks with the disk; outside() lies beside it in the
    // temporary folder and stays writable, so copies and source photos there still work.
    fs::path data() const { return dir.path() / "dane"; }
    fs::path outside() const { return dir.path() / "poza"; }

    // A dated copy made before the disk broke, for the restore: its path,
    // empty when it could not be made.
    std::string copyBeforeTheFault() {
        // The copy holds the live runs plus run 6, which the live archive lacks, so a restore has
        // something to add. It is written under outside(), which is why it succeeds even when
        // called after SetUp.
        Database whole;
        whole.vehicles = st.db.vehicles;
        for (const vt::Run& r : st.db.runs) whole.runs.push_back(r);
        whole.runs.insert(whole.runs.begin(), archiveRun(6, 1, "2024-03-08 10:00:00", "MOD", "Golf"));
        whole.next = 7;
        if (!archiveBackup(utf8(outside() / "kopie"), whole, std::chrono::system_clock::now())) return {};
        std::string path;
        // The loop keeps the last entry it meets, so it must run while the folder holds this one
        // copy, before a delete can add its own.
        for (const auto& e : fs::directory_iterator(outside() / "kopie")) path = utf8(e.path());
        return path;
    }

    Snapshot snap() {
        auto read = [](const fs::path& p) { return fs::exists(p) ? test::readFile(p) : std::string(); };
        return {dbText(st.db),   read(data() / kDatabaseFile), read(data() / "vehicle_1.photo"),
                st.db.next,      st.db.vehicles.size(),        buildLists(st.db, ListFilters{})};
    }

    void SetUp() override {
        disk.emplace(data());
        if (!disk->mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk->why() << "); skipped";
        fs::create_directories(outside());
        // There is no database file yet, and loading must still succeed. This also gives st the
        // path that store(st) writes to later, as that call names none.
        ASSERT_TRUE(loadDatabase(st, utf8(data() / kDatabaseFile)));
        st.db.vehicles = {archiveCard(1, "Golf", "WX 1")};
        // Newest first. Run 4 has vehicle 0, so it is free to be attached; runs 3 and 2 belong to
        // card 1. The next free id is therefore 5.
        st.db.runs = {archiveRun(4, 0, "2024-03-07 10:00:00", "MOD", "Nieprzypisany pojazd"),
                      archiveRun(3, 1, "2024-03-06 10:00:00", "BASE", "Golf"),
                      archiveRun(2, 1, "2024-03-05 10:00:00", "BASE", "Golf")};
        st.db.next = 5;
        ASSERT_TRUE(store(st));
        Image img;
        img.width = img.height = 2;
        // Two by two pixels of four bytes make 16. The second picture uses 10 instead of 90, so a
        // photo that was wrongly replaced would show in the snapshot.
        img.rgba.assign(16, 90);
        test::writeFile(outside() / "photo.png", *encodePNG(img));
        img.rgba.assign(16, 10);
        test::writeFile(outside() / "photo2.png", *encodePNG(img));
        ASSERT_TRUE(savePhoto(utf8(data()), 1, utf8(outside() / "photo.png")));
        if (GetParam() == Fault::readOnly) {
            if (!disk->readOnly()) GTEST_SKIP() << "cannot remount read-only; skipped";
        } else {
            disk->fill();
        }
    }
};

TEST_P(WriteFaults, EveryChangeFailsAndChangesNothing) {
    const std::string copyPath = copyBeforeTheFault();
    ASSERT_FALSE(copyPath.empty());

    const Snapshot before = snap();
    CardTexts typed = {"Octavia", "2010", "2.0", "KR 1", "Nowak", "150", "320", ""};
    struct Op {
        const char* what;
        std::function<bool()> run;  // true: it failed, as it must
    };
    ArchiveEnv env;
    env.db = &st;
    // This folder is writable, so the copy before a delete can be made and the failure has to come
    // from writing the database.
    env.folder = [this]() -> Result<std::string> { return utf8(outside() / "kopie"); };
    env.pickCopy = [&]() -> Result<std::string> { return copyPath; };
    // The operations share answer and env by reference and some change them, so their order in the
    // table matters: restore and the first delete rely on the initial yes.
    std::vector<Answer> answer{Answer::yes};
    env.ask = [&](const Question&) { return answer.front(); };
    const Op ops[] = {
        {"attach to a new card", [&] { return !attach(st, 4, 0, typed); }},
        {"attach to a card", [&] { return !attach(st, 4, 1, typed); }},
        {"favourite", [&] { return !toggleFavorite(st, 1); }},
        {"card data", [&] { return !saveCardFields(st, 1, typed); }},
        {"rename a run",
         [&] {
             auto u = renameRun(find(st.db.runs, 3), "Golf GTI");
             // u must hold first, so a rename refused before any write does not pass as the
             // expected write failure.
             return u && !storeOrUndo(st, *u);
         }},
        {"rename a vehicle",
         [&] {
             auto u = renameSavedVehicle(st.db, 1, "Golf IV");
             return u && !storeOrUndo(st, *u);
         }},
        {"restore", [&] { return !restoreArchive(env); }},
        {"delete with a copy", [&] { return !deleteArchiveRuns(env, {3, 2}); }},
        {"delete without a copy",
         [&] {
             answer = {Answer::no};
             return !deleteArchiveRuns(env, {4});
         }},
        {"delete with a copy on the broken disk",
         [&] {
             answer = {Answer::yes};
             // Now the copy itself cannot be written, and the delete must stop there. rfind with
             // position 0 checks how the message starts; the reason after it may differ between
             // the two disks.
             env.folder = [this]() -> Result<std::string> { return utf8(data() / "Kopie pomiarów"); };
             auto s = deleteArchiveRuns(env, {3});
             return !s && s.error().message.rfind("Usuwanie anulowane — nie utworzono kopii: ", 0) == 0;
         }},
        {"a new photo", [&] { return !savePhoto(utf8(data()), 1, utf8(outside() / "photo2.png")); }},
    };
    for (const Op& op : ops) {
        EXPECT_TRUE(op.run()) << op.what << " did not fail";
        EXPECT_TRUE(snap() == before) << op.what << " changed something";
    }
    EXPECT_FALSE(fs::exists(data() / "database.json.tmp"));
}

template <class T>
Status statusOf(const Result<T>& r) {
    if (!r) return std::unexpected(r.error());
    return {};
}

// The same changes as the window makes them, through the writer's thread:
// each is taken at once, and the failed write puts every one back, found by
// id, the file untouched, the error the same as the direct store's.
TEST_P(WriteFaults, EveryChangeThroughTheWriterIsTakenBack) {
    const std::string copyPath = copyBeforeTheFault();
    ASSERT_FALSE(copyPath.empty());
    const Snapshot before = snap();
    std::string direct;
    {
        auto u = renameRun(find(st.db.runs, 3), "Golf GTI");
        ASSERT_TRUE(u);
        Status s = storeOrUndo(st, *u);
        ASSERT_FALSE(s);
        direct = s.error().message;
    }
    ASSERT_TRUE(snap() == before);

    std::mutex lock;
    StoreQueue writer(st, lock);
    CardTexts typed = {"Octavia", "2010", "2.0", "KR 1", "Nowak", "150", "320", ""};
    ArchiveEnv env;
    env.db = &st;
    env.lock = &lock;
    env.folder = [this]() -> Result<std::string> { return utf8(outside() / "kopie"); };
    env.pickCopy = [&]() -> Result<std::string> { return copyPath; };
    Answer answer = Answer::yes;
    env.ask = [&](const Question&) { return answer; };
    // These helpers work on st directly, so the caller holds the mutex. Restore and delete receive
    // it through env.lock instead and are called without it; std::mutex cannot be locked twice by
    // one thread.
    auto locked = [&](const std::function<Status()>& f) {
        std::lock_guard<std::mutex> l(lock);
        return f();
    };
    struct Op {
        const char* what;
        std::function<Status()> run;
    };
    const Op ops[] = {
        {"attach to a new card", [&] { return locked([&] { return statusOf(attach(st, 4, 0, typed)); }); }},
        {"favourite", [&] { return locked([&] { return statusOf(toggleFavorite(st, 1)); }); }},
        {"card data", [&] { return locked([&] { return saveCardFields(st, 1, typed); }); }},
        {"rename a run",
         [&] {
             return locked([&] {
                 auto u = renameRun(find(st.db.runs, 3), "Golf GTI");
                 return u ? storeOrUndo(st, *u) : Status(std::unexpected(u.error()));
             });
         }},
        {"rename a vehicle",
         [&] {
             return locked([&] {
                 auto u = renameSavedVehicle(st.db, 1, "Golf IV");
                 return u ? storeOrUndo(st, *u) : Status(std::unexpected(u.error()));
             });
         }},
        {"restore",
         [&] {
             answer = Answer::yes;
             return restoreArchive(env);
         }},
        {"delete without a copy",
         [&] {
             answer = Answer::no;
             // Runs 4 and 2 sit on either side of run 3, so taking the delete back has to refill
             // two separate places.
             return deleteArchiveRuns(env, {4, 2});
         }},
    };
    // One by one, and all at once while the first is still being written.
    for (bool together : {false, true}) {
        // Both rounds start from the same state, since the first must have undone its changes. In
        // the second, later operations build on changes whose write has not been confirmed, so the
        // seven undos must not disturb each other.
        std::size_t asked = 0;
        for (const Op& op : ops) {
            // Success here means only that the change was taken and queued; the write's failure
            // arrives through take().
            Status s = op.run();
            EXPECT_TRUE(s) << op.what << ": " << (s ? "" : s.error().message);
            ++asked;
            if (!together) {
                // finish() is called before taking the mutex, which the writer was given too;
                // take() and snap() then run under it.
                writer.finish();
                std::lock_guard<std::mutex> l(lock);
                auto done = writer.take();
                ASSERT_EQ(done.size(), 1u) << op.what;
                ASSERT_FALSE(done[0].status) << op.what;
                EXPECT_EQ(done[0].status.error().message, direct) << op.what;
                EXPECT_TRUE(snap() == before) << op.what << " changed something";
            }
        }
        writer.finish();
        std::lock_guard<std::mutex> l(lock);
        auto done = writer.take();
        if (together) {
            EXPECT_EQ(done.size(), asked);
            for (const auto& o : done) EXPECT_FALSE(o.status);
        }
        EXPECT_TRUE(snap() == before) << (together ? "together" : "one by one");
    }
    EXPECT_FALSE(fs::exists(data() / "database.json.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Disk, WriteFaults, ::testing::Values(Fault::readOnly, Fault::full),
                         [](const auto& info) { return info.param == Fault::readOnly ? "ReadOnly" : "Full"; });

}  // namespace
}  // namespace vt
