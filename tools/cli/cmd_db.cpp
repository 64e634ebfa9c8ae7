// db check DIR: reads DIR/database.json the way start-up does and prints
// what it holds, so a user's file can be checked without starting the program.
#include "app/app_state.h"
#include "app/startup.h"
#include "capture/program_start.h"
#include "cli/commands.h"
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
    vt::AppState app;
    app.errorBox = [](const std::string&, const std::string& text) { vt::cli::err(text); };
    vt::DbStore st;
    vt::WeatherState weather;
    vt::StartupContext ctx{app, vt::startupServices(app, st, weather), {"veltrack-cli"}, args[0], {}, {}};
    if (vt::startProgram(ctx, nullptr) != 0) return 1;
    vt::Json summary = {{"next", st.db.next},
                        {"runs", static_cast<std::int64_t>(st.db.runs.size())},
                        {"vehicles", static_cast<std::int64_t>(st.db.vehicles.size())}};
    auto text = vt::toJson(summary);
    vt::cli::out(text ? *text : std::string("{}"));
    return 0;
}

vt::cli::Register reg("db check", "DIR: sprawdza DIR/database.json tak jak start programu", dbCheck);

}  // namespace
