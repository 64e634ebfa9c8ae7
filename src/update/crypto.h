#pragma once
// SHA-256 and Ed25519 through libgcrypt.
#include <string>
#include <string_view>

#include "model/error.h"

namespace vt {

// 32 raw bytes.
std::string sha256(std::string_view bytes);
// 64 lower-case hexadecimal digits of SHA-256.
std::string digest(std::string_view bytes);

std::string toHex(std::string_view bytes);
// Decodes hexadecimal text (either case); fails on odd length or a non-digit.
Result<std::string> fromHex(std::string_view hex);

// True when sig (64 bytes) is a valid Ed25519 signature of msg by pub (32 bytes).
bool ed25519Verify(std::string_view pub, std::string_view msg, std::string_view sig);
// For the publishing tool and the tests: signs with a 32-byte secret seed.
Result<std::string> ed25519Sign(std::string_view seed, std::string_view msg);
Result<std::string> ed25519PublicKey(std::string_view seed);

}  // namespace vt
