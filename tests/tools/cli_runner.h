#pragma once
// Runs one registered veltrack-cli subcommand inside the test program with
// its standard output and error captured.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/registry.h"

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

}  // namespace vt::test
