#pragma once
// What the stream parser hands out: a sample, the receiver's version text, or
// the receiver's answer to one of our UBX frames.
#include <string>
#include <variant>

#include "model/error.h"
#include "model/json.h"
#include "model/sample.h"

namespace vt {

struct InfoRecord {
    std::string info;
};

struct AckRecord {
    bool ack = false;
    std::string command;  // the ACK payload in lower-case hex, e.g. "068a"
};

using Record = std::variant<Sample, InfoRecord, AckRecord>;

Json recordToJson(const Record& r);
// One compact JSON object, through the program's one writer.
Status appendRecord(std::string& out, const Record& r);

}  // namespace vt
