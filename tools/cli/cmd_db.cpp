// db check DIR: reads DIR/database.json the way start-up does and prints
// what it holds, so a user's file can be checked without starting the program.
#include "app/app_state.h"
#include "app/startup.h"
#include "capture/program_start.h"
#include "cli/commands.h"
#include "cli/inputs.h"
#include "cli/registry.h"
#include "model/json_io.h"
#include "store/database.h"
#include "weather/weather_acquire.h"

namespace {

int dbCheck(const vt::cli::Args& args) {
    if (args.size() != 1) {
        vt::cli::err("użycie: veltrack-cli db check KATALOG");
        return 2;
    }
    // A folder that is not there is a mistyped path, not an empty database
    // (which a folder without database.json is, as at the first start).
    if (auto s = vt::cli::checkDataFolder(args[0]); !s) return vt::cli::failJson(s.error().message);
    vt::AppState app;
    // Start-up's message box becomes the command's failure, on standard
    // error and in the JSON like every other.
    std::string failure;
    app.errorBox = [&](const std::string&, const std::string& text) {
        if (failure.empty()) failure = text;
    };
    vt::DbStore st;
    vt::WeatherState weather;
    vt::StartupContext ctx{app, vt::startupServices(app, st, weather), {"veltrack-cli"}, args[0], {}, {}};
    if (vt::startProgram(ctx, nullptr) != 0)
        return vt::cli::failJson(failure.empty() ? "Start programu nie powiódł się: " + args[0] : failure);
    vt::Json summary = {{"next", st.db.next},
                        {"runs", static_cast<std::int64_t>(st.db.runs.size())},
                        {"vehicles", static_cast<std::int64_t>(st.db.vehicles.size())}};
    // What the start would mend (a torn one-time copy), said as it would be.
    if (!app.startupNotice.empty()) summary["notice"] = app.startupNotice;
    auto text = vt::toJson(summary);
    vt::cli::out(text ? *text : std::string("{}"));
    return 0;
}

vt::cli::Register reg("db check", "DIR: sprawdza DIR/database.json tak jak start programu", dbCheck);

}  // namespace
