#pragma once
// Release files: a program file signed by the publisher carries, at its very
// end, a release trailer line and a 64-byte Ed25519 signature of
// domain prefix + SHA-256(everything before the signature).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/error.h"

namespace vt {

struct ReleaseKeys {
    std::string publicKey;  // 32 raw bytes
    std::string domain;     // prefix of the signed message
};

// The build's publisher key and domain prefix (build configuration values).
const ReleaseKeys& buildReleaseKeys();

inline constexpr const char* kRunningVersion = "1.0.0";

// The marker line before the signature: product, component, generation 2 and version.
std::string releaseMarker(std::string_view version);

// The version named by the release trailer, or none when there is no trailer.
std::optional<std::string> trailerVersion(std::string_view file);

// Three decimal numbers without sign or leading zeros, each within 32 bits.
std::optional<std::array<unsigned long long, 3>> parseVersion(std::string_view v);

// "Nieprawidłowy plik programu." / the publisher message, or success.
Status checkSignature(std::string_view file, const ReleaseKeys& keys);

// Generation, trailer and version rules; requiredVersion empty means any.
// Fails with message (the caller's text for this check).
Status checkRelease(std::string_view file, long long generation, std::string_view requiredVersion,
                    std::string_view runningVersion, const std::string& message);

// Appends the trailer and the signature to a program file (the publisher's side).
Result<std::string> signRelease(std::string_view program, std::string_view version, std::string_view seed,
                                std::string_view domain);

}  // namespace vt
