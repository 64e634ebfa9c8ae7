// veltrack-cli update check PACKAGE --key HEX
#include "cli/inputs.h"
#include "cli/registry.h"
#include "model/json_io.h"
#include "update/crypto.h"
#include "update/local_update.h"

namespace vt::cli {

namespace {

// Takes one package path and an optional key, in either order. The digest and version are printed
// only after checkUpdateProgram has accepted the package; any earlier failure returns 1 with the
// error form.
int updateCheck(const Args& args) {
    std::string package, key;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--key" && i + 1 < args.size()) key = args[++i];
        else if (args[i].starts_with("--")) return failJson("nieznana opcja: " + args[i]);
        else if (package.empty()) package = args[i];
        else return failJson("za dużo argumentów: " + args[i]);
    }
    if (package.empty()) return failJson("użycie: veltrack-cli update check PACKAGE [--key HEX]");
    ReleaseKeys keys = buildReleaseKeys();
    // A key on the command line replaces only publicKey; the other members keep their built-in
    // values. The 64 hex digits decode to 32 bytes, hence the size test.
    if (!key.empty()) {
        auto k = fromHex(key);
        if (!k || k->size() != 32) return failJson("klucz publiczny musi mieć 64 cyfry szesnastkowe");
        keys.publicKey = *k;
    }
    // Checked before readUpdate so that a missing path or a folder gets the same wording as in
    // other commands.
    if (auto s = checkInputFile(package); !s) return failJson(s.error().message);
    auto pkg = readUpdate(package);
    if (!pkg) return failJson(package + ": " + pkg.error().message);
    if (auto s = checkUpdateProgram(*pkg, keys, kRunningVersion); !s) return failJson(s.error().message);
    auto text = toJson(Json{{"digest", digest(pkg->program)}, {"version", pkg->manifest.version}});
    if (!text) return failJson(text.error().message);
    out(*text);
    return 0;
}

// run() matches both words and strips them, so updateCheck sees PACKAGE as its first argument.
Register reg("update check", "PACKAGE [--key HEX]: sprawdza paczkę aktualizacji (podpis, wersja, SHA-256)", updateCheck);

}  // namespace

}  // namespace vt::cli
