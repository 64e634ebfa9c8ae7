#pragma once
// A strict CSV reader over a byte buffer: fields may be quoted (a doubled
// quote stands for one; separators and line breaks allowed inside), a quote
// in an unquoted field is an error, LF and CR LF both end a line, empty
// lines are skipped, nothing is trimmed, and every record must have as many
// fields as the first. Errors name the line.
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"

namespace vt {

class CsvReader {
public:
    CsvReader(std::string_view data, char sep) : data_(data), sep_(sep) {}
    // Reads the next record into fields; false at the end of the data.
    Result<bool> next(std::vector<std::string>& fields);
    int line() const { return line_; }

private:
    Error error(int line, std::size_t col, const char* what) const;

    std::string_view data_;
    char sep_;
    std::size_t pos_ = 0;
    std::size_t lineStart_ = 0;
    int line_ = 1;
    int recordLine_ = 1;
    std::size_t expected_ = 0;  // field count of the first record; 0 before it
};

}  // namespace vt
