/*
 * Cuts a byte buffer into records, one per call, with a cursor that moves forward and copies each
 * field into strings the caller supplies. The cursor, the line number and the start of the current
 * line advance together, which is what lets an error name its line and column. The first record
 * fixes the field count that later records are checked against, so one reader belongs to one
 * buffer, read from the start.
 */
#include "catalog/csv_reader.h"

namespace vt {

// The column counts bytes from 1, so a two-byte letter earlier in the line shifts it by two.
Error CsvReader::error(int line, std::size_t col, const char* what) const {
    // A quoted field may run over several lines: name where the record began, too.
    std::string where = line == recordLine_ ? "" : "rekord w linii " + std::to_string(recordLine_) + "; ";
    return Error{"CSV: " + where + "błąd w linii " + std::to_string(line) + ", kolumna " + std::to_string(col) + ": " + what};
}

Result<bool> CsvReader::next(std::vector<std::string>& fields) {
    const std::size_t n = data_.size();
    const char* d = data_.data();
    // Empty lines (LF or CR LF alone) are no records.
    while (pos_ < n && (d[pos_] == '\n' || (d[pos_] == '\r' && pos_ + 1 < n && d[pos_ + 1] == '\n'))) {
        pos_ += d[pos_] == '\r' ? 2 : 1;
        ++line_;
        lineStart_ = pos_;
    }
    if (pos_ >= n) return false;
    const int recordLine = recordLine_ = line_;
    std::size_t count = 0;
    // Hands out the caller's strings slot by slot, so a vector passed in again keeps its
    // allocations. The clear matters because quoted text is appended piece by piece.
    auto field = [&]() -> std::string& {
        if (count == fields.size()) fields.emplace_back();
        std::string& f = fields[count++];
        f.clear();
        return f;
    };
    for (;;) {
        if (pos_ < n && d[pos_] == '"') {
            std::string& f = field();
            ++pos_;
            for (;;) {
                std::size_t start = pos_;
                while (pos_ < n && d[pos_] != '"' && d[pos_] != '\n' && d[pos_] != '\r') ++pos_;
                f.append(d + start, pos_ - start);
                if (pos_ >= n) return std::unexpected(error(line_, pos_ - lineStart_ + 1, "brak zamykającego cudzysłowu"));
                char c = d[pos_];
                if (c == '\n' || c == '\r') {
                    // A line break inside quotes belongs to the field; CR LF reads as LF.
                    if (c == '\r' && pos_ + 1 < n && d[pos_ + 1] == '\n') ++pos_;
                    else if (c == '\r') {
                        // A lone CR stays in the field as data and does not advance the line
                        // number.
                        f += '\r';
                        ++pos_;
                        continue;
                    }
                    f += '\n';
                    ++pos_;
                    ++line_;
                    lineStart_ = pos_;
                    continue;
                }
                // A quote: doubled, or the end of the field.
                if (pos_ + 1 < n && d[pos_ + 1] == '"') {
                    // The quoted text "a""b" thus reads as a"b.
                    f += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            if (pos_ >= n) break;
            if (d[pos_] == sep_) {
                ++pos_;
                continue;
            }
            if (d[pos_] == '\n') {
                ++pos_;
                break;
            }
            // A CR as the last byte of the data ends the record too, and then there is just one
            // byte to step over.
            if (d[pos_] == '\r' && (pos_ + 1 == n || d[pos_ + 1] == '\n')) {
                pos_ += pos_ + 1 == n ? 1 : 2;
                break;
            }
            return std::unexpected(error(line_, pos_ - lineStart_ + 1, "nieoczekiwany znak po cudzysłowie zamykającym"));
        }
        std::size_t start = pos_;
        while (pos_ < n && d[pos_] != sep_ && d[pos_] != '\n') {
            if (d[pos_] == '"') return std::unexpected(error(line_, pos_ - lineStart_ + 1, "cudzysłów w polu bez cudzysłowów"));
            ++pos_;
        }
        std::size_t end = pos_;
        // A separator promises another field, even at the end of the data: "a," gives two fields,
        // the second empty.
        bool atSep = pos_ < n && d[pos_] == sep_;
        // The CR of a CR LF, or a lone CR at the very end, closes the line.
        if (!atSep && end > start && d[end - 1] == '\r') --end;
        field().assign(d + start, end - start);
        if (atSep) {
            ++pos_;
            continue;
        }
        if (pos_ < n) ++pos_;  // the line feed
        break;
    }
    ++line_;
    lineStart_ = pos_;
    // Zero can mean "no record yet" because even the shortest record adds one field.
    if (expected_ == 0) {
        expected_ = count;
    } else if (count != expected_) {
        return std::unexpected(Error{"CSV: rekord w linii " + std::to_string(recordLine) + ": nieprawidłowa liczba pól"});
    }
    // Drops strings left over from a longer vector passed in.
    fields.resize(count);
    return true;
}

}  // namespace vt
