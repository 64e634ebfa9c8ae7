/*
 * Turns one parser record into JSON, either as a Json value or as text appended to out. Both
 * functions test the alternatives in the same order and leave AckRecord to a final std::get, which
 * throws for any other type, so a new alternative needs its own branch above it in both.
 */
#include "gnss/record.h"

#include "model/json_io.h"

namespace vt {

Json recordToJson(const Record& r) {
    if (const auto* s = std::get_if<Sample>(&r)) return sampleToJson(*s);
    if (const auto* i = std::get_if<InfoRecord>(&r)) return Json{{"info", i->info}};
    const auto& a = std::get<AckRecord>(r);
    return Json{{"ack", a.ack}, {"command", a.command}};
}

Status appendRecord(std::string& out, const Record& r) {
    if (const auto* s = std::get_if<Sample>(&r)) return appendSample(out, *s);
    // Keys in byte order, as every record we write.
    if (const auto* i = std::get_if<InfoRecord>(&r)) {
        out += "{\"info\":";
        appendJsonString(out, i->info);
        out += '}';
        return {};
    }
    const auto& a = std::get<AckRecord>(r);
    out += a.ack ? "{\"ack\":true,\"command\":" : "{\"ack\":false,\"command\":";
    appendJsonString(out, a.command);
    out += '}';
    return {};
}

}  // namespace vt
