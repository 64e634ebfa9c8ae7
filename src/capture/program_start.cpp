#include "capture/program_start.h"

#include "app/crash_log.h"
#include "platform/message_box.h"
#include "store/database.h"
#include "update/local_update.h"
#include "weather/weather_acquire.h"

namespace vt {

StartupServices startupServices(AppState& app, DbStore& db, WeatherState& weather,
                                std::function<void(const std::string&)> infoBox) {
    StartupServices s;
    s.updateHelper = [&app, infoBox](const std::vector<std::string>& args) {
        HelperEnv env = systemHelperEnv();
        env.done = [infoBox](const std::string& text) {
            if (infoBox)
                infoBox(text);
            else
                showErrorBox("velTRACK", text);
        };
        env.fatal = [&app](const Error& e) { fatal(app, e); };
        return updateHelper(args, env);
    };
    s.loadWeatherConsent = [&weather](const std::string& dir) { loadWeatherConsent(weather, dir); };
    s.loadDatabase = [&db](const std::string& path, std::string* bytes) { return loadDatabase(db, path, bytes); };
    s.releaseBackup = [](const std::string& path, const std::string& bytes) { return releaseBackup(path, bytes); };
    return s;
}

}  // namespace vt
