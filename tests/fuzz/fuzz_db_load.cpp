// libFuzzer target: the database reader on arbitrary bytes. Every input must
// end in a value or an error, never a crash; the reading-only check must
// agree with the full reader; whatever loads must write, and what is written
// must load back to the very same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/db_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto full = vt::parseDatabase(text, 1);
    auto check = vt::checkDatabase(text, 1);
    if (bool(full) != bool(check)) std::abort();
    if (!full) return 0;
    if (full->db.next != *check) std::abort();
    auto written = vt::databaseText(full->db);
    // Nothing that loads is refused by the writer: no NaN or infinity reads
    // in, and no nesting the writer refuses (deeper parts are kept as text).
    if (!written) std::abort();
    auto again = vt::parseDatabase(*written, 1);
    if (!again) std::abort();
    auto rewritten = vt::databaseText(again->db);
    if (!rewritten || *rewritten != *written) std::abort();
    return 0;
}
