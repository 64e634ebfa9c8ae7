#include "cli/commands.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/registry.h"
#include "model/json_io.h"

namespace vt::cli {

void out(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
}

void err(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stderr);
    std::fputc('\n', stderr);
}

int failJson(const std::string& message) {
    std::string line = "{\"error\":";
    appendJsonString(line, message);
    line += "}";
    out(line);
    err(message);
    return 1;
}

static void usage() {
    std::string text = "velTRACK veltrack-cli 1.0.0\nużycie: veltrack-cli POLECENIE [opcje]\n\npolecenia:\n";
    for (const auto& c : commands()) text += "  " + std::string(c.name) + "  " + c.help + "\n";
    std::fputs(text.c_str(), stdout);
}

int run(const std::vector<std::string>& argl) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    if (argl.size() < 2 || argl[1] == "--help" || argl[1] == "-h") {
        usage();
        return argl.size() < 2 ? 2 : 0;
    }
    std::string name = argl[1];
    Args args(argl.begin() + 2, argl.end());
    // Every command answers --help (or -h) with its usage, whatever else
    // is on the line: asking how a command is used never runs it.
    auto answer = [](const Entry& c, const Args& rest) -> std::optional<int> {
        if (c.ownHelp || std::none_of(rest.begin(), rest.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }))
            return std::nullopt;
        out("użycie: veltrack-cli " + std::string(c.name) + " " + c.help);
        return 0;
    };
    // Two-word commands ("db check") are registered under both words.
    for (const auto& c : commands()) {
        std::string cname = c.name;
        if (cname == name) {
            if (auto h = answer(c, args)) return *h;
            return c.fn(args);
        }
        if (!args.empty() && cname == name + " " + args[0]) {
            Args rest(args.begin() + 1, args.end());
            if (auto h = answer(c, rest)) return *h;
            return c.fn(rest);
        }
    }
    // The first word of two-word commands alone ("db", "catalog"), or with
    // a second word that is none of them: the list of what it takes.
    std::string group;
    for (const auto& c : commands()) {
        std::string cname = c.name;
        if (cname.starts_with(name + " ")) group += "  " + cname + "  " + c.help + "\n";
    }
    if (!group.empty()) {
        std::string text = args.empty() ? "" : "nieznane polecenie: " + name + " " + args[0] + "\n";
        text += "polecenia " + name + ":\n" + group;
        // Alone, the word asks what it offers, as --help does.
        std::fputs(text.c_str(), args.empty() ? stdout : stderr);
        return args.empty() ? 0 : 2;
    }
    err("nieznane polecenie: " + name + " (veltrack-cli --help)");
    return 2;
}

}  // namespace vt::cli
