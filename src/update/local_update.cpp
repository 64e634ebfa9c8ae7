/*
 * Replaces the installed program with one from a package on disk, in two processes. The running
 * program reads the package, checks it, asks the user, writes the new file beside itself as
 * ".update" and starts a copy of itself from a temporary folder. That copy gets the target path,
 * the staged path and the digest on its command line, repeats the checks on the staged bytes and
 * swaps the files by renaming. The old program stays as a ".bak" file, which is also what the
 * helper renames back when a later step fails. Window, process and clock access goes through
 * StageEnv and HelperEnv.
 */
#include "update/local_update.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "model/json_io.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "update/crypto.h"
#include "update/zip.h"

namespace vt {

namespace {

const char* kBadPackage = "Nieprawidłowa paczka / SHA-256";
const char* kNeedsNewer = "Wymagana nowsza oficjalna wersja z prawidłową generacją wydania";

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 0x7F can be where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Splits at either separator, so "C:\Apps/velTRACK.exe" gives "velTRACK.exe". A path without a
// separator comes back whole, and one ending in a separator gives an empty name.
std::string fileName(const std::string& path) {
    auto p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

// The program file is a Windows path whichever system checks it, so a drive
// or a share always counts; beyond that the system's own rule decides (a
// leading "/" is absolute on POSIX only).
bool isAbsolute(const std::string& p) {
    // A drive letter alone is not enough: "C:\x" and "C:/x" pass here, while "C:x" is relative to
    // the drive's current folder and falls through.
    if (p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && (p[2] == '\\' || p[2] == '/'))
        return true;
    if (p.size() >= 2 && (p[0] == '\\' && p[1] == '\\')) return true;
    return !p.empty() && fsPath(p).is_absolute();
}

// The outcome of a restoring step inside a failure message: "<nil>" when it
// worked, else its own message. The wording stays as users and support
// scripts have seen it in the helper's fatal box.
std::string v(const Status& s) { return s ? "<nil>" : s.error().message; }

}  // namespace

// Takes exactly two entries by case-sensitive name and skips the others unread. The order of the
// two in the archive does not matter, because the manifest is compared with the program only after
// the loop.
Result<UpdatePackage> readUpdate(const std::string& path) {
    auto zip = ZipReader::open(path);
    if (!zip) return std::unexpected(zip.error());
    UpdatePackage pkg;
    bool haveManifest = false, haveProgram = false;
    for (const ZipEntry& e : zip->entries()) {
        bool isManifest = e.name == "manifest.json", isProgram = e.name == "velTRACK.exe";
        if (!isManifest && !isProgram) continue;
        // A repeated name is refused rather than letting the last one win, so the result does not
        // depend on the order of entries.
        if ((isManifest && haveManifest) || (isProgram && haveProgram)) return fail("Powtórzony plik w paczce");
        if (e.size > kMaxUpdateEntry) return fail("Za duży plik");
        auto data = zip->read(e, kMaxUpdateEntry);
        if (!data) return std::unexpected(data.error());
        if (isManifest) {
            haveManifest = true;
            auto j = parseJson(*data);
            if (!j) return wrap("Nieprawidłowy plik manifest.json w paczce: ", j.error());
            pkg.manifest.generation = num(*j, "generation");
            pkg.manifest.product = str(*j, "product");
            pkg.manifest.version = str(*j, "version");
            pkg.manifest.file = str(*j, "file");
            pkg.manifest.sha256 = str(*j, "sha256");
        } else {
            haveProgram = true;
            pkg.program = std::move(*data);
        }
    }
    // A missing entry needs no check of its own: without a manifest the product stays empty, and
    // without a program the size is 0, so both end in the same message.
    const UpdateManifest& m = pkg.manifest;
    if (m.product != "velTRACK VEVO" || m.file != "velTRACK.exe" || m.version.empty() || pkg.program.size() < 2 ||
        pkg.program.compare(0, 2, "MZ") != 0 || lower(m.sha256) != digest(pkg.program))
        return fail(kBadPackage);
    return pkg;
}

// Reads the file afresh from disk, so it judges what was really stored. The expected digest may be
// in either case, since digest() gives lower-case digits.
Status verifyFile(const std::string& path, const std::string& expected) {
    auto data = readFile(path);
    if (!data) return std::unexpected(data.error());
    if (digest(*data) != lower(expected)) return fail("Niezgodna suma SHA-256");
    return {};
}

Status checkUpdateProgram(const UpdatePackage& pkg, const ReleaseKeys& keys, const std::string& runningVersion) {
    if (auto s = checkSignature(pkg.program, keys); !s) return s;
    // A generation other than a whole 2 fails the same way as a missing one.
    long long gen = pkg.manifest.generation == 2 ? 2 : 0;
    return checkRelease(pkg.program, gen, pkg.manifest.version, runningVersion, kNeedsNewer);
}

// A cancelled file choice or a "no" to the question returns success, so the caller has no error to
// show. Nothing is written to disk before the user confirms.
Status stageLocalUpdate(const StageEnv& env) {
    auto chosen = env.chooseUpdate();
    if (!chosen) return std::unexpected(chosen.error());
    if (!*chosen) return {};
    auto pkg = readUpdate(**chosen);
    if (!pkg) return std::unexpected(pkg.error());
    if (auto s = checkUpdateProgram(*pkg, env.keys, env.runningVersion); !s) return s;
    // applyLocalUpdate demands the same name prefix, so a renamed program is told here, before the
    // window closes, and not by the helper afterwards.
    if (lower(fileName(env.programPath)).rfind("veltrack", 0) != 0) return fail("Nazwa EXE musi zaczynać się od velTRACK");
    // An unreadable program file only skips this comparison; the read for the helper copy further
    // down reports that failure.
    if (auto running = readFile(env.programPath); running && digest(*running) == lower(pkg->manifest.sha256))
        return fail("Ta wersja jest już zainstalowana");
    std::string text = "Wersja paczki: " + pkg->manifest.version +
                       "\nPotwierdzono podpis wydawcy velTRACK.\nProgram zamknie się i utworzy kopię EXE. Baza i "
                       "raporty pozostaną.\nKontynuować?";
    if (!env.confirm(text, "velTRACK — aktualizacja lokalna")) return {};
    std::string staged = env.programPath + ".update";
    // A leftover staged file is never overwritten; the user has to look at it first.
    if (exists(staged)) return fail("Istnieje poprzedni plik .update — sprawdź folder programu");
    if (auto s = writeNewFile(staged, pkg->program); !s) {
        (void)removeFile(staged);
        return s;
    }
    std::random_device rd;
    std::string folder;
    // create_directory returns false both for an error and for a folder that already exists, so
    // either leads to a new random name. The loop gives up on the 102nd failure, when i is 101.
    for (int i = 0;; ++i) {
        folder = utf8(fsPath(env.tempRoot) / fsPath("velTRACK-update-" + std::to_string(rd()) + std::to_string(rd() % 100000)));
        std::error_code ec;
        if (std::filesystem::create_directory(fsPath(folder), ec)) break;
        if (i > 100) {
            (void)removeFile(staged);
            return fail("Nie można utworzyć folderu " + folder + ": " + systemErrorText(ec));
        }
    }
    // Undoes both things staging has put on disk. It is for failures up to the start of the
    // helper; after that the helper still needs the folder it runs from and the staged file.
    auto cleanup = [&] {
        std::error_code ec;
        std::filesystem::remove_all(fsPath(folder), ec);
        (void)removeFile(staged);
    };
    std::string helper = utf8(fsPath(folder) / "velTRACK-update-helper.exe");
    auto self = readFile(env.programPath);
    if (!self) {
        cleanup();
        return std::unexpected(self.error());
    }
    if (auto s = writeNewFile(helper, *self); !s) {
        cleanup();
        return s;
    }
    // The helper copy must be runnable where files carry an execute bit; a
    // failure here shows up as the start failing just below.
    std::error_code permEc;
    std::filesystem::permissions(fsPath(helper), std::filesystem::perms::owner_all, permEc);
    // With the program's own path as argv[0], these four arguments make the five that updateHelper
    // expects.
    if (auto s = env.spawn(helper, {"--apply-local-update", env.programPath, staged, pkg->manifest.sha256}); !s) {
        cleanup();
        return s;
    }
    // Comes last so that a helper that failed to start leaves the program open to report it.
    env.closeWindow();
    return {};
}

// With a dialog already up, the command is dropped quietly as a success. The flag is raised only
// after the capture check, so a refusal leaves it as it was.
Status handleLocalUpdate(bool& modalFlag, const std::function<bool()>& captureInProgress, const StageEnv& env) {
    if (modalFlag) return {};
    if (captureInProgress()) return fail("Najpierw zakończ pomiar");
    modalFlag = true;
    Status s = stageLocalUpdate(env);
    modalFlag = false;
    return s;
}

// Every check runs before the first rename, so a refused update leaves the target where it is. For
// target "C:\Apps\velTRACK.exe", staged must be exactly "C:\Apps\velTRACK.exe.update".
Status applyLocalUpdate(const std::string& target, const std::string& staged, const std::string& expected,
                        const HelperEnv& env, std::string* backupPath) {
    std::string lowTarget = lower(target);
    if (!isAbsolute(target) || lower(fileName(target)).rfind("veltrack", 0) != 0 || lowTarget.size() < 4 ||
        lowTarget.compare(lowTarget.size() - 4, 4, ".exe") != 0 || staged != target + ".update")
        return fail("Nieprawidłowa ścieżka aktualizacji");
    auto bytes = readFileLimited(staged, kMaxUpdateEntry);
    if (!bytes) return std::unexpected(bytes.error());
    // The helper gets no manifest, only paths and a digest, so the generation is given as 2 and
    // the version is left open.
    if (auto s = checkRelease(*bytes, 2, "", env.runningVersion, "Nieprawidłowa generacja lub wersja"); !s) return s;
    if (auto s = checkSignature(*bytes, env.keys); !s) return s;
    if (digest(*bytes) != lower(expected)) return fail("Niezgodna suma SHA-256");

    std::string backup = target + "." + env.timestamp() + ".bak";
    // Set before the renames, so the caller knows the name even when a later step fails.
    if (backupPath) *backupPath = backup;
    Status moved = fail("");
    // Pauses before every try but the first: the default 60 tries 500 ms apart wait at most 59 ×
    // 500 ms = 29.5 s, besides the renames themselves.
    for (int i = 0; i < env.attempts; ++i) {
        if (i > 0) env.sleep(env.pause);
        moved = env.rename(target, backup);
        if (moved) break;
    }
    if (!moved) return fail("Nie można utworzyć kopii EXE: " + moved.error().message);
    // From the previous rename until this one succeeds there is no file at the target path, so a
    // failure puts the backup back at once and reports both outcomes.
    if (auto s = env.rename(staged, target); !s) {
        Status restore = env.rename(backup, target);
        return fail("Aktualizacja: " + s.error().message + "; przywracanie: " + v(restore) + "; kopia: " + backup);
    }
    if (auto s = verifyFile(target, expected); !s) {
        Status back = env.rename(target, staged);
        // The rename never replaces a file, so the backup can return only once the target name is
        // free. If moving the bad file away failed, that failure is reported as the restore's
        // outcome.
        Status restore = back ? env.rename(backup, target) : back;
        return fail("Weryfikacja: " + s.error().message + "; przywracanie: " + v(restore));
    }
    return {};
}

// False means an ordinary start, and the caller goes on. Once the arguments match, the result is
// true even for a failed update, which is told through env.fatal.
bool updateHelper(const std::vector<std::string>& argv, const HelperEnv& env) {
    if (argv.size() != 5 || argv[1] != "--apply-local-update") return false;
    std::string backup;
    if (auto s = applyLocalUpdate(argv[2], argv[3], argv[4], env, &backup); !s) {
        env.fatal(s.error());
    } else {
        env.done("Aktualizacja zakończona.\nUruchom ponownie velTRACK po sprawdzeniu pliku.\nKopia: " + backup);
    }
    return true;
}

std::string updateTimestamp() {
    auto now = std::chrono::system_clock::now();
    // Milliseconds and calendar fields come from the same instant, so they cannot straddle a
    // second.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    CivilTime c = localTime(now);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d.%03d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second, static_cast<int>(ms));
    return buf;
}

// Leaves done and fatal empty. The caller must set both before updateHelper, which calls one of
// them without a test, and calling an empty std::function throws.
HelperEnv systemHelperEnv() {
    HelperEnv env;
    env.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    env.rename = [](const std::string& a, const std::string& b) { return moveFile(a, b); };
    env.timestamp = updateTimestamp;
    return env;
}

}  // namespace vt
