#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/testutil.h"
#include "update/local_update.h"
#include "update/update_fixture.h"

using namespace vt;
using vt::test::TempDir;

namespace {

// World for one staging attempt. The callbacks made by env() capture this, so the object has to
// outlive every environment taken from it.
struct Stage {
    TempDir dir;
    std::string packagePath;
    std::string programPath;
    // The defaults describe a user who picks the package and agrees; a test flips one flag to stop
    // the flow at that step.
    bool confirmAnswer = true;
    bool cancelled = false;
    int confirms = 0, spawns = 0, closes = 0;
    std::string spawnedExe;
    std::vector<std::string> spawnedArgs;

    Stage() {
        programPath = utf8(dir.path() / "velTRACK.exe");
        // This text has no release trailer, yet packages are still compared with a running
        // version, so that version does not come from this file.
        test::writeFile(fsPath(programPath), "MZ running program 1.0.0");
        packagePath = utf8(dir.path() / "paczka.zip");
        // Kept apart from the program's folder so that a test can check it for leftovers with a
        // plain is_empty.
        std::filesystem::create_directory(dir.path() / "tmp");
    }
    void writePackage(const std::string& bytes) { test::writeFile(fsPath(packagePath), bytes); }
    // Paths are copied into the environment here, while the flags and packagePath are read when a
    // callback runs. A test that changes programPath must therefore do it before calling env().
    StageEnv env() {
        StageEnv e;
        e.chooseUpdate = [this]() -> Result<std::optional<std::string>> {
            // A cancelled dialog is a successful result holding an empty optional; an error is
            // kept for a dialog that failed.
            if (cancelled) return std::optional<std::string>();
            return std::optional<std::string>(packagePath);
        };
        e.confirm = [this](const std::string& text, const std::string& caption) {
            ++confirms;
            // Checked inside the callback, so every test that gets as far as the question also
            // checks its caption and text.
            EXPECT_EQ(caption, "velTRACK — aktualizacja lokalna");
            EXPECT_NE(text.find("Wersja paczki: "), std::string::npos);
            return confirmAnswer;
        };
        e.spawn = [this](const std::string& exe, const std::vector<std::string>& args) -> Status {
            ++spawns;
            spawnedExe = exe;
            spawnedArgs = args;
            return {};
        };
        e.closeWindow = [this] { ++closes; };
        e.programPath = programPath;
        e.tempRoot = utf8(dir.path() / "tmp");
        e.keys = test::testKeys();
        return e;
    }
};

// The digest covers the whole signed program, and manifest and program name the same version, so
// this package passes every check unless a test changes something around it.
std::string goodPackage(const std::string& version = "1.2.0") {
    std::string prog = test::signedProgram(version);
    return test::package(prog, test::manifestText(version, digest(prog)));
}

}  // namespace

TEST(ReadUpdate, PackageRules) {
    std::string prog = test::signedProgram("1.2.0");
    std::string sha = digest(prog);
    std::string upper = sha;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* what;
        std::string zip;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"valid", test::package(prog, test::manifestText("1.2.0", sha)), nullptr},
        {"upper-case digest", test::package(prog, test::manifestText("1.2.0", upper)), nullptr},
        {"two identical manifests",
         zipWrite({{"manifest.json", test::manifestText("1.2.0", sha)}, {"manifest.json", test::manifestText("1.2.0", sha)},
                   {"velTRACK.exe", prog}}),
         "Powtórzony plik w paczce"},
        {"program in a subfolder",
         zipWrite({{"manifest.json", test::manifestText("1.2.0", sha)}, {"bin/velTRACK.exe", prog}}),
         "Nieprawidłowa paczka / SHA-256"},
        {"wrong digest", test::package(prog, test::manifestText("1.2.0", digest("x"))), "Nieprawidłowa paczka / SHA-256"},
        {"wrong product", test::package(prog, test::manifestText("1.2.0", sha, 2, "Rava")), "Nieprawidłowa paczka / SHA-256"},
        {"wrong file", test::package(prog, test::manifestText("1.2.0", sha, 2, "velTRACK VEVO", "rava.exe")),
         "Nieprawidłowa paczka / SHA-256"},
        {"empty version", test::package(prog, test::manifestText("", sha)), "Nieprawidłowa paczka / SHA-256"},
        {"not a program", test::package("ZZ", test::manifestText("1.2.0", digest("ZZ"))), "Nieprawidłowa paczka / SHA-256"},
        {"extra entries are ignored",
         zipWrite({{"readme.txt", "x"}, {"manifest.json", test::manifestText("1.2.0", sha)}, {"velTRACK.exe", prog}}),
         nullptr},
        // The manifest's own faults in Polish, naming it, never the JSON
        // library's message.
        {"manifest not JSON", test::package(prog, "{\"version\":1.2.0}"),
         "Nieprawidłowy plik manifest.json w paczce: nieprawidłowy JSON (bajt 14): nieoczekiwany znak"},
        {"manifest cut short", test::package(prog, "{\"version\":"),
         "Nieprawidłowy plik manifest.json w paczce: nieprawidłowy JSON: tekst urywa się przed końcem"},
        {"manifest nested past the limit", test::package(prog, test::nestedJson(kMaxJsonDepth + 1)),
         "Nieprawidłowy plik manifest.json w paczce: zbyt głębokie zagnieżdżenie (501 poziomów, najwyżej 500)"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        auto p = utf8(dir.path() / "p.zip");
        test::writeFile(fsPath(p), c.zip);
        auto r = readUpdate(p);
        if (!c.error) {
            ASSERT_TRUE(r) << c.what << ": " << r.error().message;
            EXPECT_EQ(r->program, prog);
            EXPECT_EQ(r->manifest.version, "1.2.0");
        } else {
            ASSERT_FALSE(r) << c.what;
            EXPECT_EQ(r.error().message, c.error) << c.what;
        }
    }
}

TEST(ReleaseRules, VersionsAndTrailer) {
    EXPECT_TRUE(parseVersion("1.0.1"));
    // 4294967295 is 2^32 - 1, the largest part that fits in 32 unsigned bits; the list below holds
    // the next number, which must be refused instead of wrapping to 0.
    EXPECT_TRUE(parseVersion("4294967295.0.0"));
    // A version is exactly three parts of plain digits: a missing or extra part, a leading zero, a
    // sign, an empty part and letters each make it invalid.
    for (const char* bad : {"1.0", "1.0.0.0", "01.0.1", "1.-1.0", "+1.0.0", "4294967296.0.0", "1..0", "a.b.c", ""})
        EXPECT_FALSE(parseVersion(bad)) << bad;
    std::string prog = test::signedProgram("2.3.4");
    EXPECT_EQ(trailerVersion(prog), "2.3.4");
    EXPECT_FALSE(trailerVersion(std::string(100, 'x')));
    const std::string msg = "Wymagana nowsza oficjalna wersja z prawidłową generacją wydania";
    EXPECT_TRUE(checkRelease(prog, 2, "2.3.4", "1.0.0", msg));
    // An empty expected version skips the comparison with the trailer, but the trailer's version
    // must still be newer than the current one.
    EXPECT_TRUE(checkRelease(prog, 2, "", "1.0.0", msg));
    // Generation 1 is refused although the version itself would pass.
    EXPECT_FALSE(checkRelease(prog, 1, "2.3.4", "1.0.0", msg));
    // The trailer says 2.3.4, so a caller that expects 2.3.5 is refused even though both are newer
    // than 1.0.0.
    EXPECT_FALSE(checkRelease(prog, 2, "2.3.5", "1.0.0", msg));
    EXPECT_FALSE(checkRelease(prog, 2, "", "2.3.4", msg));   // not newer
    EXPECT_FALSE(checkRelease(prog, 2, "", "10.0.0", msg));  // numbers, not text, are compared
    // As text "1.10.0" sorts before "1.9.9"; by numbers the second part decides, 10 against 9, and
    // the release counts as newer.
    EXPECT_TRUE(checkRelease(test::signedProgram("1.10.0"), 2, "", "1.9.9", msg));
}

TEST(ReleaseRules, SignatureChecks) {
    auto keys = test::testKeys();
    std::string prog = test::signedProgram("1.2.0");
    EXPECT_TRUE(checkSignature(prog, keys));
    std::string tampered = prog;
    // One bit changes and the length stays the same, so the file still looks like a signed program
    // and fails on the signature itself.
    tampered[5] ^= 1;
    const std::string other = "Program został zmieniony albo pochodzi od innego wydawcy. Pobierz oryginalny plik velTRACK.";
    EXPECT_EQ(checkSignature(tampered, keys).error().message, other);
    ReleaseKeys otherKey = keys;
    // A well-formed public key that belongs to another seed, so the check fails on the key's
    // identity and not its format.
    otherKey.publicKey = *ed25519PublicKey(std::string(32, '\x07'));
    EXPECT_EQ(checkSignature(prog, otherKey).error().message, other);
    ReleaseKeys otherDomain = keys;
    // The domain is bound into the signature: the right key with another domain fails in the same
    // way as a wrong key.
    otherDomain.domain = "another-product";
    EXPECT_EQ(checkSignature(prog, otherDomain).error().message, other);
    // Files that do not have the shape of a signed program get a different message. The first
    // starts with MZ but has 65 bytes, one more than a signature takes; the second is longer but
    // does not start with MZ.
    EXPECT_EQ(checkSignature(std::string("MZ") + std::string(63, 'x'), keys).error().message, "Nieprawidłowy plik programu.");
    EXPECT_EQ(checkSignature(std::string(200, 'x'), keys).error().message, "Nieprawidłowy plik programu.");
}

TEST(StageLocalUpdate, StagesHelperAndCloses) {
    Stage s;
    s.writePackage(goodPackage());
    ASSERT_TRUE(stageLocalUpdate(s.env()));
    EXPECT_EQ(s.confirms, 1);
    EXPECT_EQ(s.spawns, 1);
    EXPECT_EQ(s.closes, 1);
    EXPECT_EQ(test::readFile(fsPath(s.programPath + ".update")), test::signedProgram("1.2.0"));
    // These are the arguments without the program's own name. The helper tests below pass the same
    // four after an element 0 for that name, so a change of order here has to be made there as
    // well.
    ASSERT_EQ(s.spawnedArgs.size(), 4u);
    EXPECT_EQ(s.spawnedArgs[0], "--apply-local-update");
    EXPECT_EQ(s.spawnedArgs[1], s.programPath);
    EXPECT_EQ(s.spawnedArgs[2], s.programPath + ".update");
    // The digest travels with the command, which lets the helper notice a staged file that changed
    // between staging and applying.
    EXPECT_EQ(s.spawnedArgs[3], digest(test::signedProgram("1.2.0")));
    EXPECT_EQ(fsPath(s.spawnedExe).filename().string(), "velTRACK-update-helper.exe");
    // rfind with position 0 matches at the very start or not at all, so this is a prefix test; the
    // rest of the folder name is left open.
    EXPECT_EQ(fsPath(s.spawnedExe).parent_path().filename().string().rfind("velTRACK-update-", 0), 0u);
    // The helper is a copy of the running program, not of the new one. Because it runs from its
    // own file, the program at the target path can be moved away.
    EXPECT_EQ(test::readFile(fsPath(s.spawnedExe)), "MZ running program 1.0.0");
    // A leftover staged file blocks the next attempt.
    auto again = stageLocalUpdate(s.env());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, "Istnieje poprzedni plik .update — sprawdź folder programu");
}

TEST(StageLocalUpdate, Refusals) {
    const std::string newer = "Wymagana nowsza oficjalna wersja z prawidłową generacją wydania";
    std::string p120 = test::signedProgram("1.2.0");
    std::string p100 = test::signedProgram("1.0.0");
    // Right version, right domain and a valid signature, but made with another seed, so the
    // publisher is the one thing wrong with it.
    std::string foreign = *signRelease("MZ other", "1.2.0", std::string(32, '\x09'), test::testKeys().domain);
    struct Case {
        const char* what;
        std::string zip;
        std::string programName;
        std::string error;
    } cases[] = {
        {"same version", test::package(p100, test::manifestText("1.0.0", digest(p100))), "velTRACK.exe", newer},
        {"generation 1", test::package(p120, test::manifestText("1.2.0", digest(p120), 1)), "velTRACK.exe", newer},
        {"manifest names another version", test::package(p120, test::manifestText("1.3.0", digest(p120))),
         "velTRACK.exe", newer},
        {"foreign publisher", test::package(foreign, test::manifestText("1.2.0", digest(foreign))), "velTRACK.exe",
         "Program został zmieniony albo pochodzi od innego wydawcy. Pobierz oryginalny plik velTRACK."},
        {"program renamed", goodPackage(), "rava.exe", "Nazwa EXE musi zaczynać się od velTRACK"},
    };
    for (const auto& c : cases) {
        Stage s;
        // Set before env() copies the path. Most rows repeat the constructor's name; the last one
        // needs a program that does not start with velTRACK.
        s.programPath = utf8(s.dir.path() / c.programName);
        test::writeFile(fsPath(s.programPath), "MZ running");
        s.writePackage(c.zip);
        auto r = stageLocalUpdate(s.env());
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error().message, c.error) << c.what;
        // A staged file left behind by a refusal would block the next attempt, as the test above
        // shows.
        EXPECT_FALSE(exists(s.programPath + ".update")) << c.what;
        EXPECT_EQ(s.spawns, 0);
    }
    // The running file already is the package's program.
    Stage s;
    s.writePackage(goodPackage());
    // By version this package would still be accepted, since 1.2.0 is newer than the running
    // version. It is the content of the program file that shows there is nothing to install.
    test::writeFile(fsPath(s.programPath), p120);
    EXPECT_EQ(stageLocalUpdate(s.env()).error().message, "Ta wersja jest już zainstalowana");
}

TEST(StageLocalUpdate, BadPackagesLeaveTheProgramFileAsItWas) {
    const std::string changed = "Program został zmieniony albo pochodzi od innego wydawcy. Pobierz oryginalny plik velTRACK.";
    std::string good = test::signedProgram("1.2.0");
    // One byte of the signed program changed, the manifest made to match it:
    // only the signature can tell.
    std::string tampered = good;
    // Flips one bit and keeps the length. With a recomputed manifest digest the package passes
    // readUpdate, so the refusal has to come from the signature; with the old digest it already
    // stops at the SHA-256 check.
    tampered[5] ^= 0x20;
    // Long enough to get past the check for a malformed file, so the expected message is the one
    // about the signature.
    std::string unsigned_ = "MZ an unsigned program that carries no release trailer or signature at all, padded "
                            "well past the length of a signature";
    std::string older = test::signedProgram("0.9.0");
    std::string whole = goodPackage();
    struct Case {
        const char* what;
        std::string zip;
        const char* error;  // nullptr: any error (the ZIP reader's own text)
    } cases[] = {
        {"tampered", test::package(tampered, test::manifestText("1.2.0", digest(tampered))), changed.c_str()},
        {"tampered, digest of the original", test::package(tampered, test::manifestText("1.2.0", digest(good))),
         "Nieprawidłowa paczka / SHA-256"},
        {"truncated", whole.substr(0, whole.size() * 2 / 3), nullptr},
        {"unsigned", test::package(unsigned_, test::manifestText("1.2.0", digest(unsigned_))), changed.c_str()},
        {"older than the running version", test::package(older, test::manifestText("0.9.0", digest(older))),
         "Wymagana nowsza oficjalna wersja z prawidłową generacją wydania"},
    };
    for (const auto& c : cases) {
        Stage s;
        // Read before staging, because the test is about this file surviving each refusal
        // unchanged.
        std::string before = test::readFile(fsPath(s.programPath));
        s.writePackage(c.zip);
        auto r = stageLocalUpdate(s.env());
        ASSERT_FALSE(r) << c.what;
        if (c.error) {
            EXPECT_EQ(r.error().message, c.error) << c.what;
        }
        EXPECT_EQ(test::readFile(fsPath(s.programPath)), before) << c.what;
        EXPECT_FALSE(exists(s.programPath + ".update")) << c.what;
        // No helper folder may exist yet: the package is fully checked before anything is copied
        // for the helper.
        EXPECT_TRUE(std::filesystem::is_empty(s.dir.path() / "tmp")) << c.what;
        // The user is asked about a package only after it has passed the checks, so a bad one
        // never reaches the question.
        EXPECT_EQ(s.confirms, 0) << c.what;
        // The counters only go up, so a sum of zero means that neither callback ran.
        EXPECT_EQ(s.spawns + s.closes, 0) << c.what;
    }
}

TEST(StageLocalUpdate, CancelAndNoChangeNothing) {
    Stage s;
    s.writePackage(goodPackage());
    s.cancelled = true;
    // Cancelling counts as success, so the caller has no error to show.
    EXPECT_TRUE(stageLocalUpdate(s.env()));
    EXPECT_EQ(s.confirms, 0);
    s.cancelled = false;
    s.confirmAnswer = false;
    // Answering no is a success as well; the difference from cancelling is that the package was
    // read and the question was asked once.
    EXPECT_TRUE(stageLocalUpdate(s.env()));
    EXPECT_EQ(s.confirms, 1);
    EXPECT_FALSE(exists(s.programPath + ".update"));
    EXPECT_EQ(s.spawns + s.closes, 0);
    // A failing start cleans up the staged file.
    s.confirmAnswer = true;
    auto env = s.env();
    // Replaced in this copy of the environment only. The failure comes at the last step, when the
    // staged file and the helper's folder already exist and have to be removed again.
    env.spawn = [](const std::string&, const std::vector<std::string>&) -> Status { return fail("brak"); };
    EXPECT_EQ(stageLocalUpdate(env).error().message, "brak");
    // Without this clean-up a failed start would leave a .update file that makes every later
    // attempt fail.
    EXPECT_FALSE(exists(s.programPath + ".update"));
    EXPECT_TRUE(std::filesystem::is_empty(s.dir.path() / "tmp"));
}

TEST(HandleLocalUpdate, RefusedDuringCaptureAndModalFlagRestored) {
    Stage s;
    s.writePackage(goodPackage());
    bool modal = false;
    // A running capture refuses the update before any dialog, and this environment would otherwise
    // stage the package successfully.
    auto r = handleLocalUpdate(modal, [] { return true; }, s.env());
    EXPECT_EQ(r.error().message, "Najpierw zakończ pomiar");
    bool sawModal = false;
    auto env = s.env();
    env.confirm = [&](const std::string&, const std::string&) {
        // Samples the flag while the question is open, the one moment the test can see it set.
        sawModal = modal;
        return false;
    };
    EXPECT_TRUE(handleLocalUpdate(modal, [] { return false; }, env));
    EXPECT_TRUE(sawModal);
    // The user's no ends the update early, and the flag has to be cleared on that path too, or the
    // window would stay marked as modal.
    EXPECT_FALSE(modal);
}

namespace {

// World for one run of the helper: the old program at its path and a signed, newer one staged
// beside it.
struct Helper {
    TempDir dir;
    std::string target, staged, newProgram;
    int sleeps = 0;
    // Does a real move by default. env() forwards to this member through this, so a test can
    // replace it to fail or interfere at a chosen call.
    std::function<Status(const std::string&, const std::string&)> rename = [](const std::string& a, const std::string& b) {
        return moveFile(a, b);
    };
    std::vector<std::string> fatals, dones;

    Helper() {
        target = utf8(dir.path() / "velTRACK.exe");
        staged = target + ".update";
        newProgram = test::signedProgram("1.4.0");
        test::writeFile(fsPath(target), "MZ old program");
        test::writeFile(fsPath(staged), newProgram);
    }
    HelperEnv env() {
        HelperEnv e;
        e.keys = test::testKeys();
        // Checks the default pause and returns at once, so a test that runs through all the
        // attempts does not have to wait.
        e.sleep = [this](std::chrono::milliseconds d) {
            EXPECT_EQ(d.count(), 500);
            ++sleeps;
        };
        e.rename = [this](const std::string& a, const std::string& b) { return rename(a, b); };
        // A fixed time makes the backup's name predictable; backup() below builds the same name.
        e.timestamp = [] { return std::string("20261221-101112.345"); };
        // Success and failure are collected instead of shown, so a test can tell which one was
        // reported and how often.
        e.done = [this](const std::string& t) { dones.push_back(t); };
        e.fatal = [this](const Error& err) { fatals.push_back(err.message); };
        return e;
    }
    std::string backup() const { return target + ".20261221-101112.345.bak"; }
};

}  // namespace

TEST(UpdateHelper, ReplacesAndKeepsBackup) {
    Helper h;
    // False means that the arguments are not an update command: here there are too few of them,
    // and in the next call the count is right but the flag differs.
    EXPECT_FALSE(updateHelper({"velTRACK.exe"}, h.env()));
    EXPECT_FALSE(updateHelper({"x", "--other", h.target, h.staged, digest(h.newProgram)}, h.env()));
    ASSERT_TRUE(updateHelper({"helper.exe", "--apply-local-update", h.target, h.staged, digest(h.newProgram)}, h.env()));
    // Failures are reported through fatal, so the true above is not enough. The message is
    // evaluated only when the assertion fails, which is when fatals has an element 0.
    ASSERT_TRUE(h.fatals.empty()) << h.fatals[0];
    ASSERT_EQ(h.dones.size(), 1u);
    EXPECT_EQ(h.dones[0], "Aktualizacja zakończona.\nUruchom ponownie velTRACK po sprawdzeniu pliku.\nKopia: " + h.backup());
    EXPECT_EQ(test::readFile(fsPath(h.target)), h.newProgram);
    EXPECT_EQ(test::readFile(fsPath(h.backup())), "MZ old program");
    // The staged file is moved, not copied, so that the next update finds its name free.
    EXPECT_FALSE(exists(h.staged));
}

TEST(UpdateHelper, PathAndFileRefusalsTouchNothing) {
    Helper h;
    std::string sha = digest(h.newProgram);
    // Each row breaks one rule: a target without a folder, a name that does not start with
    // velTRACK, an extension other than .exe, a staged name other than the target plus .update,
    // and a digest that does not match.
    struct Case {
        std::string target, staged, sha, error;
    } cases[] = {
        {"velTRACK.exe", "velTRACK.exe.update", sha, "Nieprawidłowa ścieżka aktualizacji"},
        {utf8(h.dir.path() / "rava.exe"), utf8(h.dir.path() / "rava.exe.update"), sha, "Nieprawidłowa ścieżka aktualizacji"},
        {utf8(h.dir.path() / "velTRACK.bin"), utf8(h.dir.path() / "velTRACK.bin.update"), sha,
         "Nieprawidłowa ścieżka aktualizacji"},
        {h.target, h.target + ".new", sha, "Nieprawidłowa ścieżka aktualizacji"},
        {h.target, h.staged, digest("other"), "Niezgodna suma SHA-256"},
    };
    for (const auto& c : cases) {
        auto r = applyLocalUpdate(c.target, c.staged, c.sha, h.env());
        ASSERT_FALSE(r) << c.target;
        EXPECT_EQ(r.error().message, c.error) << c.target;
    }
    // An old release in the staged file.
    test::writeFile(fsPath(h.staged), test::signedProgram("1.0.0"));
    EXPECT_EQ(applyLocalUpdate(h.target, h.staged, digest(test::signedProgram("1.0.0")), h.env()).error().message,
              "Nieprawidłowa generacja lub wersja");
    EXPECT_EQ(test::readFile(fsPath(h.target)), "MZ old program");
}

TEST(UpdateHelper, OldProgramThatNeverExits) {
    Helper h;
    // Acts like a program file that stays locked: each attempt to move it to the backup name
    // fails.
    h.rename = [](const std::string& a, const std::string&) -> Status { return fail("access denied: " + a); };
    auto r = applyLocalUpdate(h.target, h.staged, digest(h.newProgram), h.env());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Nie można utworzyć kopii EXE: access denied: " + h.target);
    // At 500 ms each, 59 pauses give the old program 29.5 seconds to exit. No pause follows the
    // last attempt, since nothing is tried after it.
    EXPECT_EQ(h.sleeps, 59);  // 60 attempts, a pause between each
    EXPECT_EQ(test::readFile(fsPath(h.target)), "MZ old program");
}

TEST(UpdateHelper, RestoresWhenReplaceOrVerificationFails) {
    {
        Helper h;
        int calls = 0;
        h.rename = [&](const std::string& a, const std::string& b) -> Status {
            // Call 1 moves the old program to the backup, call 2 moves the staged file into place.
            // Call 2 is not retried; the next call already belongs to the restore and goes
            // through.
            if (++calls == 2) return fail("disk full");
            return moveFile(a, b);
        };
        auto r = applyLocalUpdate(h.target, h.staged, digest(h.newProgram), h.env());
        ASSERT_FALSE(r);
        // "<nil>" stands for a restore without an error. The backup's path is in the message so
        // that the user can find the old program if the restore fails too.
        EXPECT_EQ(r.error().message, "Aktualizacja: disk full; przywracanie: <nil>; kopia: " + h.backup());
        EXPECT_EQ(test::readFile(fsPath(h.target)), "MZ old program");
    }
    {
        Helper h;
        int calls = 0;
        // Something changes the new file right after it is moved into place.
        h.rename = [&](const std::string& a, const std::string& b) -> Status {
            auto s = moveFile(a, b);
            // The move itself succeeds, so only the digest check made after it can notice the
            // damage.
            if (++calls == 2) test::writeFile(fsPath(b), "MZ damaged");
            return s;
        };
        auto r = applyLocalUpdate(h.target, h.staged, digest(h.newProgram), h.env());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, "Weryfikacja: Niezgodna suma SHA-256; przywracanie: <nil>");
        EXPECT_EQ(test::readFile(fsPath(h.target)), "MZ old program");
        // The move had emptied this name, so the file found here was put back by the restore: the
        // rejected program is set aside, not deleted.
        EXPECT_TRUE(exists(h.staged));
    }
}

TEST(VerifyFile, DigestComparison) {
    TempDir d;
    auto p = utf8(d.path() / "f.bin");
    test::writeFile(fsPath(p), "abc");
    // The comparison ignores letter case, as readUpdate does for the manifest's digest.
    EXPECT_TRUE(verifyFile(p, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    EXPECT_EQ(verifyFile(p, digest("abd")).error().message, "Niezgodna suma SHA-256");
    // A file that cannot be read is a failed check, not an empty file with a digest of its own.
    EXPECT_FALSE(verifyFile(utf8(d.path() / "none"), digest("abc")));
}
