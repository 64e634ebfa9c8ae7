#pragma once
// The recovery copy of an unfinished capture: whatever a capture has
// recorded so far, kept in the data folder so that a crash, a pulled cable
// or a rejected run does not take the only copy of a pull with it.
#include <string>

#include "model/json.h"
#include "model/sample.h"
#include "platform/local_time.h"

namespace vt {

inline constexpr const char* kRecoveryFile = "ostatni-niepelny-pomiar.json";

// UTC, RFC 3339 with milliseconds: 2026-12-21T09:30:12.345Z.
std::string rfc3339UtcMillis(WallTime t);

// Writes {"incomplete":true,"label":…,"profile":…,"raw":[…],"saved_at":…}
// through a ".tmp" beside it and a rename, so a reader never sees half a
// file. Nothing happens for an empty raw list or when skip is set.
Status saveRecovery(const std::string& dataFolder, const Samples& raw, const Json& profile,
                    const std::string& label, bool skip, WallTime now = std::chrono::system_clock::now());

std::string recoveryPath(const std::string& dataFolder);

}  // namespace vt
