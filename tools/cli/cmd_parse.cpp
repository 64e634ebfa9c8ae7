// veltrack-cli parse: a receiver stream (a file or standard input) through
// one parser, one JSON record per line, in stream order.
#include <cstdio>
#include <fstream>
#include <string>

#include "cli/inputs.h"
#include "cli/registry.h"
#include "gnss/parser.h"
#include "platform/files.h"

namespace vt::cli {

namespace {

// gpsd's regression logs open with "#" comment lines; they are not part of
// the receiver's stream and must not reach the parser, not even split over
// two reads.
class CommentSkipper {
public:
    std::string_view pass(std::string_view chunk) {
        if (done_) return chunk;
        std::size_t i = 0;
        while (i < chunk.size()) {
            if (inComment_) {
                std::size_t lf = chunk.find('\n', i);
                if (lf == std::string_view::npos) return {};
                inComment_ = false;
                i = lf + 1;
            } else if (chunk[i] == '#') {
                inComment_ = true;
            } else {
                done_ = true;
                return chunk.substr(i);
            }
        }
        return {};
    }

private:
    bool inComment_ = false;
    bool done_ = false;
};

int parse(const Args& args) {
    bool gpsdLog = false;
    std::string file;
    for (const auto& a : args) {
        if (a == "--gpsd-log") {
            gpsdLog = true;
        } else if (a == "--help" || a == "-h") {
            out("użycie: veltrack-cli parse [--gpsd-log] [PLIK]");
            return 0;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            err("nieznana opcja: " + a);
            return 2;
        } else if (file.empty()) {
            file = a;
        } else {
            err("za dużo argumentów: " + a);
            return 2;
        }
    }

    std::ifstream in;
    bool fromStdin = file.empty() || file == "-";
    if (!fromStdin) {
        if (auto s = checkInputFile(file); !s) {
            err(s.error().message);
            return 1;
        }
        in.open(fsPath(file), std::ios::binary);
        if (!in) {
            err("Nie można otworzyć pliku " + file);
            return 1;
        }
    }

    Parser parser;
    CommentSkipper skipper;
    std::vector<Record> records;
    std::string text;
    std::size_t bytesRead = 0, written = 0;
    char buf[4096];
    for (;;) {
        std::size_t n;
        if (fromStdin) {
            n = std::fread(buf, 1, sizeof buf, stdin);
            if (n == 0 && std::ferror(stdin)) {
                err("błąd odczytu standardowego wejścia");
                return 1;
            }
        } else {
            in.read(buf, sizeof buf);
            n = static_cast<std::size_t>(in.gcount());
            if (n == 0 && in.bad()) {
                err("błąd odczytu pliku " + file);
                return 1;
            }
        }
        if (n == 0) break;
        bytesRead += n;
        std::string_view chunk(buf, n);
        if (gpsdLog) chunk = skipper.pass(chunk);
        records.clear();
        parser.feed(chunk, records);
        for (const auto& r : records) {
            text.clear();
            if (auto st = appendRecord(text, r); !st) {
                // A receiver can send a NaN nowhere we read, but a record
                // that cannot be written must not become a half line.
                err("rekord pominięty: " + st.error().message);
                continue;
            }
            out(text);
            ++written;
        }
    }
    // An empty output is otherwise indistinguishable from a wrong file or a
    // receiver set to another protocol.
    if (written == 0)
        err((fromStdin ? std::string("Standardowe wejście") : "Plik " + file) + ": " + std::to_string(bytesRead) +
            " B, żadnej ramki UBX NAV-PVT, MON-VER, ACK ani zdania NMEA RMC");
    if (std::fflush(stdout) != 0) {
        err("błąd zapisu na standardowe wyjście");
        return 1;
    }
    return 0;
}

Register reg("parse", "[--gpsd-log] [PLIK]  strumień odbiornika (UBX/NMEA) jako rekordy JSON, po jednym w wierszu",
             parse);

}  // namespace

}  // namespace vt::cli
