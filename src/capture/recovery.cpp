#include "capture/recovery.h"

#include <cstdio>

#include "model/json_io.h"
#include "platform/files.h"

namespace vt {

std::string rfc3339UtcMillis(WallTime t) {
    auto ms = std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch()).count();
    auto secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    CivilTime c = civilFromSeconds(secs, 0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", c.year, c.month, c.day, c.hour, c.minute,
                  c.second, static_cast<int>(ms - secs * 1000));
    return buf;
}

std::string recoveryPath(const std::string& dataFolder) {
    return utf8(fsPath(dataFolder) / kRecoveryFile);
}

Status saveRecovery(const std::string& dataFolder, const Samples& raw, const Json& profile, const std::string& label,
                    bool skip, WallTime now) {
    if (raw.empty() || skip) return {};
    // Without a data folder the name alone would land in whatever the
    // current directory happens to be.
    if (dataFolder.empty()) return fail("Brak folderu danych");
    // Keys in ascending byte order, like every record we write; the samples
    // go through the typed writer so kept-aside keys survive.
    std::string out = "{\"incomplete\":true,\"label\":";
    appendJsonString(out, label);
    out += ",\"profile\":";
    if (auto st = appendJson(out, profile.is_null() ? Json::object() : profile); !st) return st;
    out += ",\"raw\":[";
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i) out += ',';
        if (auto st = appendSample(out, raw[i]); !st) return st;
    }
    out += "],\"saved_at\":";
    appendJsonString(out, rfc3339UtcMillis(now));
    out += '}';
    return writeFileAtomic(recoveryPath(dataFolder), out);
}

}  // namespace vt
