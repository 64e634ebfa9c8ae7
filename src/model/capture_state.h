#pragma once
// Where a capture stands. The capture state machine moves through these; the
// names are what the status record, the outcome records of the tools and the
// crash log write, and what a reader of a status record gets back.
#include <optional>
#include <string_view>

namespace vt {

enum class CaptureState { idle, armed, recording, coasting, done, failed };

// "idle", "armed", "recording", "coasting", "done", "failed".
constexpr const char* captureStateName(CaptureState s) {
    switch (s) {
        case CaptureState::idle: return "idle";
        case CaptureState::armed: return "armed";
        case CaptureState::recording: return "recording";
        case CaptureState::coasting: return "coasting";
        case CaptureState::done: return "done";
        case CaptureState::failed: return "failed";
    }
    return "idle";
}

// The state of a name written by captureStateName; none for any other text.
constexpr std::optional<CaptureState> captureStateFrom(std::string_view name) {
    for (CaptureState s : {CaptureState::idle, CaptureState::armed, CaptureState::recording, CaptureState::coasting,
                           CaptureState::done, CaptureState::failed})
        if (name == captureStateName(s)) return s;
    return std::nullopt;
}

// Armed, recording or coasting: a capture is under way.
constexpr bool captureInProgress(CaptureState s) {
    return s == CaptureState::armed || s == CaptureState::recording || s == CaptureState::coasting;
}

}  // namespace vt
