// libFuzzer target: arbitrary bytes as "workspace.json". Reading never fails
// and never crashes: anything but a JSON object is the empty record. What
// loads stores and loads back to the same record; the automatic connection
// it names is a present port at a real baud rate; the remembered port and
// baud rate survive a store; the footer contact is cut as promised.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/settings.h"
#include "gnss/link.h"

namespace {

const std::string& scratchFolder() {
    static const std::string p = [] {
        auto dir = std::filesystem::temp_directory_path() / ("fuzz-workspace-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    return p;
}

std::size_t codePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vt::AppState st;
    st.dataDir = scratchFolder();
    {
        std::ofstream out(st.file(vt::kWorkspaceFile), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) std::abort();
    }
    vt::loadWorkspaceSettings(st);
    if (!st.workspace.is_object()) std::abort();

    std::vector<vt::PortRecord> present = {{"COM3", ""}, {"/dev/ttyUSB0", ""}, {vt::workspaceText(st, "gps_port"), ""}};
    for (bool safe : {false, true}) {
        auto target = vt::autoGpsTarget(st.workspace, safe, present);
        if (target && (safe || target->port.empty() || target->baud < 9600 || !vt::workspaceFlag(st, "auto_gps")))
            std::abort();
    }
    (void)vt::reportContact(vt::workspaceText(st, "report_contact"));
    std::string contact = vt::reportContact(bytes);
    bool ascii = true;
    for (unsigned char c : bytes) ascii = ascii && c < 0x80;
    if (ascii && codePoints(contact) > 60) std::abort();

    // Stored records that hold a NaN or an infinity cannot come from JSON,
    // so everything loaded must store.
    vt::Json loaded = st.workspace;
    if (!vt::storeWorkspaceSettings(st)) std::abort();
    vt::loadWorkspaceSettings(st);
    if (st.workspace != loaded) std::abort();

    vt::rememberGPS(st, "COM7", 115200);
    vt::loadWorkspaceSettings(st);
    if (vt::workspaceText(st, "gps_port") != "COM7" || vt::num(st.workspace, "gps_baud") != 115200) std::abort();
    return 0;
}
