#pragma once
// Packages and program files signed with a key made for the tests.
#include <string>

#include "model/json_io.h"
#include "update/crypto.h"
#include "update/release.h"
#include "update/zip.h"

namespace vt::test {

inline std::string testSeed() { return std::string(32, '\x42'); }

inline ReleaseKeys testKeys() {
    ReleaseKeys k;
    k.publicKey = *ed25519PublicKey(testSeed());
    k.domain = "velTRACK-test-domain";
    return k;
}

// An "MZ" program body of the given version, signed with the test key.
inline std::string signedProgram(const std::string& version, const std::string& body = "MZ fake program body") {
    return *signRelease(body, version, testSeed(), testKeys().domain);
}

inline std::string manifestText(const std::string& version, const std::string& sha, double generation = 2,
                                const std::string& product = "velTRACK VEVO", const std::string& file = "velTRACK.exe") {
    return *toJson(Json{{"generation", generation}, {"product", product}, {"version", version}, {"file", file},
                        {"sha256", sha}});
}

inline std::string package(const std::string& program, const std::string& manifest) {
    return zipWrite({{"manifest.json", manifest, true}, {"velTRACK.exe", program, false}});
}

}  // namespace vt::test
