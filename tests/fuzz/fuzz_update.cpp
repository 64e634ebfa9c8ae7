// libFuzzer target: the update package reader on arbitrary bytes: the ZIP
// directory and entries, the manifest, the program file's release trailer
// and its signature. Every input ends in a package or an error, never a
// crash; an entry that reads is exactly its declared size; a package that
// reads has the manifest's digest; a program that passes the signature
// check was signed by the key, whatever a fuzzer did to the rest.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "update/crypto.h"
#include "update/local_update.h"
#include "update/release.h"
#include "update/zip.h"

namespace {

// The key the seeds' programs were signed with (a test key, not the
// publisher's), so that mutations of a valid signature are tried too.
const vt::ReleaseKeys& seedKeys() {
    static const vt::ReleaseKeys k = [] {
        vt::ReleaseKeys r;
        r.publicKey = vt::ed25519PublicKey(std::string(32, '\x42')).value();
        r.domain = "velTRACK-test-domain";
        return r;
    }();
    return k;
}

const std::string& scratchPath() {
    static const std::string p =
        (std::filesystem::temp_directory_path() / ("fuzz-update-" + std::to_string(::getpid()) + ".zip")).string();
    return p;
}

void checkProgram(std::string_view program) {
    auto version = vt::trailerVersion(program);
    if (version) (void)vt::parseVersion(*version);
    for (const vt::ReleaseKeys* keys : {&seedKeys(), &vt::buildReleaseKeys()}) {
        bool signedOk = bool(vt::checkSignature(program, *keys));
        // A valid signature covers the trailer, so a release it lets
        // through always names a version.
        if (signedOk && !version) std::abort();
        (void)vt::checkRelease(program, 2, "", vt::kRunningVersion, "x");
        if (version) (void)vt::checkRelease(program, 2, *version, vt::kRunningVersion, "x");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(scratchPath(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) std::abort();
    }
    if (auto zip = vt::ZipReader::open(scratchPath())) {
        for (const vt::ZipEntry& e : zip->entries()) {
            auto got = zip->read(e, 1u << 20);
            if (got && got->size() != e.size) std::abort();
        }
    }
    if (auto pkg = vt::readUpdate(scratchPath())) {
        if (pkg->program.compare(0, 2, "MZ") != 0) std::abort();
        (void)vt::checkUpdateProgram(*pkg, seedKeys(), vt::kRunningVersion);
        (void)vt::checkUpdateProgram(*pkg, vt::buildReleaseKeys(), vt::kRunningVersion);
        checkProgram(pkg->program);
    }
    // The same bytes as a bare program file.
    checkProgram(bytes);
    return 0;
}
