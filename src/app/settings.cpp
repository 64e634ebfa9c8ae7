/*
 * Loads the small settings files into AppState and writes changes back. Marker settings pass
 * through settingMarker and setSettingMarker, while workspace.json is read and written whole. The
 * paths come from dataDir, so it must be set before a load or a store. changeOption touches memory
 * only after the file, but rememberGPS edits the record first and undoes the edit when the store
 * fails.
 */
#include "app/settings.h"

#include "app/app_state.h"
#include "model/json_io.h"
#include "platform/files.h"

namespace vt {

namespace {

std::string markerPath(const std::string& folder, std::string_view name) {
    return utf8(fsPath(folder) / fsPath(name));
}

// The marker files were written with these exact bytes by every edition; an
// older reader may compare them.
std::string_view markerContent(std::string_view name) { return name == kLiveMarker ? "enabled" : "1\n"; }

// ASCII blanks only: a UTF-8 no-break space (C2 A0) counts as text and is kept.
bool isWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Length of the UTF-8 sequence starting with byte c (1 for stray bytes, so
// a broken text is still cut somewhere sensible).
std::size_t seqLen(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF4) return 4;
    if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
    // C0 and C1 start no valid sequence, so like continuation bytes they count as one character.
    if (c >= 0xC2) return 2;
    return 1;
}

}  // namespace

bool settingMarker(const std::string& folder, std::string_view name) {
    std::string p = markerPath(folder, name);
    return name == kLiveMarker ? exists(p) : isRegularFile(p);
}

Status setSettingMarker(const std::string& folder, std::string_view name, bool on) {
    std::string p = markerPath(folder, name);
    if (!on) return removeFile(p);
    return writeFileAtomic(p, markerContent(name));
}

void loadExtraSettings(AppState& st) {
    st.countdown5 = settingMarker(st.dataDir, kCountdown5Marker);
    // The marker is the negative of the flag: with no exports.noopen file, reports are opened.
    st.openReportsAfterExport = !settingMarker(st.dataDir, kExportsNoOpenMarker);
}

void loadLiveSetting(AppState& st) { st.liveEnabled = settingMarker(st.dataDir, kLiveMarker); }

Status changeOption(AppState& st, std::string_view marker, bool checked) {
    bool* flag = nullptr;
    bool on = checked;
    if (marker == kCountdown5Marker) {
        flag = &st.countdown5;
    } else if (marker == kExportsNoOpenMarker) {
        flag = &st.openReportsAfterExport;
        // Ticking the box gives on = false, which removes exports.noopen, while the flag becomes
        // true.
        on = !checked;
    } else if (marker == kLiveMarker) {
        flag = &st.liveEnabled;
    } else {
        return fail("Nieznana opcja: " + std::string(marker));
    }
    if (auto s = setSettingMarker(st.dataDir, marker, on); !s) return s;
    *flag = checked;
    return {};
}

void loadWorkspaceSettings(AppState& st) {
    // Reset first, so each early return below leaves an empty object and not the previous record.
    st.workspace = Json::object();
    auto text = readFile(st.file(kWorkspaceFile));
    if (!text) return;
    auto j = parseJson(*text);
    if (j && j->is_object()) st.workspace = std::move(*j);
}

Status storeWorkspaceSettings(const AppState& st) {
    auto text = toJson(st.workspace.is_object() ? st.workspace : Json::object());
    if (!text) return std::unexpected(text.error());
    return writeFileAtomic(st.file(kWorkspaceFile), *text);
}

void rememberGPS(AppState& st, std::string_view port, int baud, const std::function<void(const Error&)>& report) {
    if (!st.workspace.is_object()) st.workspace = Json::object();
    // The whole record is copied, so a key that was absent before is absent again after a failed
    // store.
    Json before = st.workspace;
    st.workspace["gps_port"] = std::string(port);
    st.workspace["gps_baud"] = baud;
    if (auto s = storeWorkspaceSettings(st); !s) {
        st.workspace = std::move(before);
        if (report) report(s.error());
    }
}

std::string reportContact(std::string_view text) {
    std::string collapsed;
    bool pendingBlank = false;
    for (unsigned char c : text) {
        if (isWhite(c)) {
            // A blank is only noted here and written before the next visible character, which
            // drops trailing ones; with nothing collected yet it is not even noted, which drops
            // leading ones.
            pendingBlank = !collapsed.empty();
            continue;
        }
        if (pendingBlank) collapsed += ' ';
        pendingBlank = false;
        collapsed += static_cast<char>(c);
    }
    // Characters, not bytes: a Polish letter is one of the 60.
    std::size_t chars = 0, cut57 = 0;
    for (std::size_t i = 0; i < collapsed.size(); i += seqLen(static_cast<unsigned char>(collapsed[i]))) {
        // Byte offset of the 58th character. For 61 two-byte letters it is 114, so the result is
        // 57 letters and three dots, 60 characters in all.
        if (chars == 57) cut57 = i;
        ++chars;
    }
    if (chars <= 60) return collapsed;
    return collapsed.substr(0, cut57) + "...";
}

bool workspaceFlag(const AppState& st, std::string_view key) { return isTrue(st.workspace, key); }

std::string workspaceText(const AppState& st, std::string_view key) { return str(st.workspace, key); }

}  // namespace vt
