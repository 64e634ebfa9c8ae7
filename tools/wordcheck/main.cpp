// wordcheck: reads texts the user was shown, one per line (as the end-to-end
// runs collect every message box and status line), and names each one that
// breaks the window's rules of words: a record key, an English word, a
// prefix said twice, a count whose noun does not agree. Exit 1 when any does.
//
//   wordcheck FILE     ("-" = stdin); a line may start with "KIND<TAB>"
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "view/user_words.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wordcheck FILE\n");
        return 2;
    }
    std::ifstream file;
    std::istream* in = &std::cin;
    if (std::string(argv[1]) != "-") {
        file.open(argv[1]);
        if (!file) {
            std::fprintf(stderr, "wordcheck: cannot read %s\n", argv[1]);
            return 2;
        }
        in = &file;
    }
    std::set<std::string> seen;
    std::string line;
    int texts = 0, bad = 0;
    while (std::getline(*in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || !seen.insert(line).second) continue;
        ++texts;
        std::string text = line;
        if (auto tab = line.find('\t'); tab != std::string::npos) text = line.substr(tab + 1);
        auto faults = vt::view::wordFaults(text);
        if (faults.empty()) continue;
        ++bad;
        std::printf("%s\n", line.c_str());
        for (const auto& f : faults) std::printf("    %s\n", f.c_str());
    }
    std::printf("wordcheck: %d texts, %d with faults\n", texts, bad);
    return bad == 0 ? 0 : 1;
}
