// veltrack-publish: the publisher's side of the local update.
//   veltrack-publish keygen SEEDFILE          new private seed (hex) to SEEDFILE, public key on stdout
//   veltrack-publish pubkey SEEDFILE          public key (hex) of a seed
//   veltrack-publish sign --key SEEDFILE --version X.Y.Z [--domain D] IN OUT
//   veltrack-publish pack --version X.Y.Z PROGRAM OUT.zip
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "model/json_io.h"
#include "platform/files.h"
#include "update/crypto.h"
#include "update/release.h"
#include "update/zip.h"

using namespace vt;

// Returns the exit code, so main can report and leave in one statement.
static int die(const std::string& msg) {
    std::fprintf(stderr, "%s\n", msg.c_str());
    return 1;
}

// White space is dropped wherever it stands, which lets the newline written by keygen through. The
// 64 digits then become the 32 bytes of the seed.
static Result<std::string> readSeed(const std::string& path) {
    auto text = readFile(path);
    if (!text) return std::unexpected(text.error());
    std::string hex;
    for (char c : *text)
        if (!std::isspace(static_cast<unsigned char>(c))) hex += c;
    auto seed = fromHex(hex);
    if (!seed || seed->size() != 32) return fail("the key file must hold 64 hexadecimal digits");
    return seed;
}

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty() || a[0] == "--help") {
        std::puts("veltrack-publish keygen SEEDFILE | pubkey SEEDFILE | sign --key SEEDFILE --version X.Y.Z [--domain D] IN OUT | pack --version X.Y.Z PROGRAM OUT.zip");
        return a.empty() ? 2 : 0;
    }
    // Without --domain, signing uses the domain from the build's own release keys.
    std::string key, version, domain = buildReleaseKeys().domain;
    std::vector<std::string> pos;
    // Options are gathered in the same way for each command. An unknown word, or an option with
    // nothing after it, becomes positional and counts in the size tests below.
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--key" && i + 1 < a.size()) key = a[++i];
        else if (a[i] == "--version" && i + 1 < a.size()) version = a[++i];
        else if (a[i] == "--domain" && i + 1 < a.size()) domain = a[++i];
        else pos.push_back(a[i]);
    }
    if (a[0] == "keygen" && pos.size() == 1) {
        std::random_device rd;
        std::string seed(32, '\0');
        // Each call gives a whole unsigned int, of which the low byte is kept, so the seed takes
        // 32 calls.
        for (auto& c : seed) c = static_cast<char>(rd() & 0xFF);
        // The seed is stored before the public key is worked out and printed, so no key is shown
        // whose seed failed to be saved.
        if (auto s = writeNewFile(pos[0], toHex(seed) + "\n"); !s) return die(s.error().message);
        auto pub = ed25519PublicKey(seed);
        if (!pub) return die(pub.error().message);
        std::printf("%s\n", toHex(*pub).c_str());
        return 0;
    }
    if (a[0] == "pubkey" && pos.size() == 1) {
        auto seed = readSeed(pos[0]);
        if (!seed) return die(seed.error().message);
        auto pub = ed25519PublicKey(*seed);
        if (!pub) return die(pub.error().message);
        std::printf("%s\n", toHex(*pub).c_str());
        return 0;
    }
    if (a[0] == "sign" && pos.size() == 2 && !key.empty() && !version.empty()) {
        auto seed = readSeed(key);
        if (!seed) return die(seed.error().message);
        auto in = readFile(pos[0]);
        if (!in) return die(in.error().message);
        // Reading and signing must both succeed before OUT is written; an earlier failure leaves
        // it alone.
        auto out = signRelease(*in, version, *seed, domain);
        if (!out) return die(out.error().message);
        if (auto s = writeFileAtomic(pos[1], *out); !s) return die(s.error().message);
        return 0;
    }
    if (a[0] == "pack" && pos.size() == 2 && !version.empty()) {
        auto prog = readFile(pos[0]);
        if (!prog) return die(prog.error().message);
        // The digest is taken over the program's bytes as read, before they go into the archive.
        // "file" must match the name of the archive entry below; the name PROGRAM has on disk is
        // not used.
        Json manifest{{"generation", 2}, {"product", "velTRACK VEVO"}, {"version", version},
                      {"file", "velTRACK.exe"}, {"sha256", digest(*prog)}};
        auto text = toJson(manifest);
        if (!text) return die(text.error().message);
        std::string zip = zipWrite({{"manifest.json", *text, true}, {"velTRACK.exe", *prog, true}});
        if (auto s = writeFileAtomic(pos[1], zip); !s) return die(s.error().message);
        return 0;
    }
    // Reached by an unknown command, and by a known one with the wrong number of arguments or a
    // missing --key or --version.
    return die("usage: veltrack-publish --help");
}
