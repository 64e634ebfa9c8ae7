#pragma once
// Runs one registered veltrack-cli subcommand inside the test program with
// its standard output and error captured.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/registry.h"
#include "model/json.h"
#include "model/json_io.h"

namespace vt::test {

struct CliRun {
    int status = -1;
    std::string out, err;
};

inline CliRun runCommand(const std::string& name, const vt::cli::Args& args) {
    for (const auto& c : vt::cli::commands()) {
        if (name != c.name) continue;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        CliRun r;
        r.status = c.fn(args);
        std::fflush(stdout);
        std::fflush(stderr);
        r.out = testing::internal::GetCapturedStdout();
        r.err = testing::internal::GetCapturedStderr();
        return r;
    }
    ADD_FAILURE() << "no command " << name;
    return {};
}

// A command that prints JSON: its exit status, its text and the record it
// printed (null when the text is not JSON).
struct CliJson {
    int status = -1;
    std::string text;
    Json out;
};

inline CliJson runJsonCommand(const std::string& name, const vt::cli::Args& args) {
    auto run = runCommand(name, args);
    CliJson r{run.status, run.out, Json()};
    if (auto j = vt::parseJson(r.text)) r.out = *j;
    return r;
}

}  // namespace vt::test
