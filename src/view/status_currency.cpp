#include "view/status_currency.h"

#include <chrono>
#include <string_view>

#include "view/layout_tables.h"

namespace vt::view {

namespace {

constexpr auto kNoDataAfter = std::chrono::seconds(3);
constexpr std::string_view kOnlinePrefix = "GPS połączony: ";
constexpr std::string_view kNoDataPrefix = "Brak danych z odbiornika na ";

// A line that says there is no working receiver.
bool saysNoReceiver(std::string_view s) {
    // Empty: nothing written yet, the control still shows its first text.
    return s.empty() || s == kStatusReady || s == kLinkClosedStatus || s.starts_with("Auto GPS: ") || s.starts_with(kNoDataPrefix) ||
           s == "Podłącz GPS" || s == "Podłącz prawdziwy GPS w zakładce GPS";
}

// A line that asks for a valid fix: stale once the receiver has one.
bool saysNoFix(std::string_view s) { return s == "Podłącz rzeczywisty GPS i poczekaj na poprawny FIX"; }

}  // namespace

std::string linkOnlineStatus(const std::string& port) {
    return std::string(kOnlinePrefix) + port + " — uzbrój pomiar spacją";
}

std::string noReceiverDataStatus(const std::string& port) {
    return std::string(kNoDataPrefix) + port + " — sprawdź port i prędkość (baud)";
}

std::optional<std::string> LinkStatusWatch::step(const std::string& shown, const LinkFacts& f, MonoTime now) {
    if (f.online && (!seenOnline_ || f.generation != generation_)) {
        seenOnline_ = true;
        generation_ = f.generation;
        connectedAt_ = now;
        noDataSaid_ = false;
    }
    if (!f.online) {
        seenOnline_ = false;
        if (std::string_view(shown).starts_with(kOnlinePrefix) || std::string_view(shown).starts_with(kNoDataPrefix))
            return std::string(kLinkClosedStatus);
        return std::nullopt;
    }
    if (f.hasSample) {
        if (saysNoReceiver(shown) || (f.fix && saysNoFix(shown))) return linkOnlineStatus(f.port);
        return std::nullopt;
    }
    // Online and silent. Said once per connection, whatever the line held:
    // connecting was the user's last act, and this is its outcome.
    if (!noDataSaid_ && now - connectedAt_ >= kNoDataAfter) {
        noDataSaid_ = true;
        return noReceiverDataStatus(f.port);
    }
    return std::nullopt;
}

int preselectedPort(const std::vector<std::string>& ports, const std::string& connected,
                    const std::string& remembered) {
    if (ports.empty()) return -1;
    for (const std::string& want : {connected, remembered}) {
        if (want.empty()) continue;
        for (std::size_t i = 0; i < ports.size(); ++i)
            if (ports[i] == want) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace vt::view
