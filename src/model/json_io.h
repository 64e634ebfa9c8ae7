#pragma once
// The one JSON writer of the program (database, its copies, settings and
// every other record written as JSON) and the plain reader.
//
// Output form: compact; object keys in ascending byte order; integers as
// integers; other numbers in the shortest form that reads back exactly, with
// an exponent only below 1e-6 or from 1e21 on; "<", ">", "&", U+2028 and
// U+2029 escaped as \u sequences; invalid UTF-8 replaced by U+FFFD so the
// output is always valid JSON. A NaN or an infinity is refused before the
// caller gets any text.
#include <string>
#include <string_view>

#include "model/json.h"
#include "model/sample.h"

namespace vt {

void appendJsonString(std::string& out, std::string_view s);
Status appendJsonNumber(std::string& out, double x);
// The same number into p (room for 32 bytes); the end, or null for a NaN or
// an infinity.
char* formatJsonNumber(char* p, double x);
// frames: outer levels of v that are a frame and not a record (1 for a whole
// run, see kMaxJsonDepth); nesting past the limit is refused.
Status appendJson(std::string& out, const Json& v, int frames = 0);
Status appendSample(std::string& out, const Sample& s);

Result<std::string> toJson(const Json& v, int frames = 0);

// The refusal a writer would give (a NaN, an infinity, nesting past the
// limit), found without writing anything.
Status checkWritable(const Json& v, int frames = 0);
Status checkWritable(const Sample& s);

// The refusal of a text nested past the limit, "zbyt głębokie zagnieżdżenie
// (N poziomów, najwyżej 500)", or none; frames as for appendJson.
Status checkJsonDepth(std::string_view text, int frames = 0);

// Parses one JSON text (trailing white space allowed, nothing else). The
// depth is checked first, so no text can exhaust the stack of whatever
// walks the value afterwards. Faults are Polish and name the byte.
Result<Json> parseJson(std::string_view text, int frames = 0);

}  // namespace vt
