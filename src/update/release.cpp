/*
 * Writes and checks signed program files. signRelease appends a newline, the marker line, another
 * newline and 64 signature bytes, and the checks take these off again from the end. checkSignature
 * ties the bytes to a key, while checkRelease only reads the trailer and compares versions, so a
 * caller needs both. The domain prefix and the marker text are shared by both sides; changing
 * either makes files signed earlier fail.
 */
#include "update/release.h"

#include <charconv>
#include <cstdint>

#include "update/crypto.h"

#ifndef VT_UPDATE_PUBLIC_KEY
#define VT_UPDATE_PUBLIC_KEY ""
#endif
#ifndef VT_UPDATE_DOMAIN
#define VT_UPDATE_DOMAIN "velTRACK-release-v1"
#endif

namespace vt {

namespace {
const char* kMarkerPrefix = "velTRACK VEVO program release generation 2 version ";
}

// Built once, on first use. A configured key that does not decode to 32 bytes leaves publicKey
// empty, and ed25519Verify then refuses every signature by its length test.
const ReleaseKeys& buildReleaseKeys() {
    static const ReleaseKeys keys = [] {
        ReleaseKeys k;
        auto pub = fromHex(VT_UPDATE_PUBLIC_KEY);
        if (pub && pub->size() == 32) k.publicKey = *pub;
        k.domain = VT_UPDATE_DOMAIN;
        return k;
    }();
    return keys;
}

std::string releaseMarker(std::string_view version) { return std::string(kMarkerPrefix) + std::string(version); }

// Cuts the signature off first, since its raw bytes may contain a newline, then drops one final
// newline and takes the last line. A trailer ending in "version 1.2.0" yields "1.2.0"; the text
// after the prefix is not checked here.
std::optional<std::string> trailerVersion(std::string_view file) {
    if (file.size() < 64) return std::nullopt;
    std::string_view body = file.substr(0, file.size() - 64);
    if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    auto nl = body.rfind('\n');
    if (nl == std::string_view::npos) return std::nullopt;
    std::string_view line = body.substr(nl + 1);
    std::string_view prefix = kMarkerPrefix;
    if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
    return std::string(line.substr(prefix.size()));
}

std::optional<std::array<unsigned long long, 3>> parseVersion(std::string_view v) {
    std::array<unsigned long long, 3> out{};
    for (int i = 0; i < 3; ++i) {
        auto dot = v.find('.');
        std::string_view part = i < 2 ? v.substr(0, dot) : v;
        if (i < 2 && dot == std::string_view::npos) return std::nullopt;
        // Ten digits are enough for 4294967295 and cannot overflow 64 bits, so from_chars needs no
        // error check; 4294967296 is refused below.
        if (part.empty() || part.size() > 10) return std::nullopt;
        if (part.size() > 1 && part[0] == '0') return std::nullopt;
        for (char c : part)
            if (c < '0' || c > '9') return std::nullopt;
        unsigned long long x = 0;
        std::from_chars(part.data(), part.data() + part.size(), x);
        if (x > 0xFFFFFFFFull) return std::nullopt;
        out[i] = x;
        if (i < 2) v.remove_prefix(dot + 1);
    }
    return out;
}

Status checkSignature(std::string_view file, const ReleaseKeys& keys) {
    if (file.size() <= 65 || file.substr(0, 2) != "MZ") return fail("Nieprawidłowy plik programu.");
    std::string_view body = file.substr(0, file.size() - 64);
    std::string_view sig = file.substr(file.size() - 64);
    // The domain is followed by the 32 raw hash bytes, not hex, exactly as signRelease builds it.
    std::string msg = keys.domain + sha256(body);
    if (!ed25519Verify(keys.publicKey, msg, sig))
        return fail("Program został zmieniony albo pochodzi od innego wydawcy. Pobierz oryginalny plik velTRACK.");
    return {};
}

Status checkRelease(std::string_view file, long long generation, std::string_view requiredVersion,
                    std::string_view runningVersion, const std::string& message) {
    if (generation != 2) return fail(message);
    auto tv = trailerVersion(file);
    if (!tv) return fail(message);
    // Compared as text, so the two must be spelled alike.
    if (!requiredVersion.empty() && *tv != requiredVersion) return fail(message);
    auto v = parseVersion(*tv);
    auto run = parseVersion(runningVersion);
    if (!v || !run) return fail(message);
    // An equal version is refused as well as an older one. Numbers are compared, not text, so
    // 1.10.0 is newer than 1.9.9.
    if (!(*v > *run)) return fail(message);  // array compares number by number from the left
    return {};
}

Result<std::string> signRelease(std::string_view program, std::string_view version, std::string_view seed,
                                std::string_view domain) {
    // Checked before anything is built, so no file is signed with a version that checkRelease
    // could not parse.
    if (!parseVersion(version)) return fail("nieprawidłowa wersja: " + std::string(version));
    std::string out(program);
    out += '\n';
    out += releaseMarker(version);
    out += '\n';
    // The hash covers the program, the marker and both newlines, so the version cannot be altered
    // without breaking the signature.
    auto sig = ed25519Sign(seed, std::string(domain) + sha256(out));
    if (!sig) return std::unexpected(sig.error());
    out += *sig;
    return out;
}

}  // namespace vt
