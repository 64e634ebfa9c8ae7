#pragma once
// The status line tells the present. A message about the receiver link is
// replaced when the link changes, so the line never says "GPS rozłączony"
// or "Gotowy. Wybierz GPS." while the header shows a receiver at 25 Hz; a
// port that sends nothing after connecting says so once 3 s have passed.
// Messages about anything else are left as they are.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace vt::view {

inline constexpr const char* kLinkClosedStatus = "GPS rozłączony";

// "GPS połączony: COM5 — uzbrój pomiar spacją": what to do next, short
// enough for the status strip of the smallest window.
std::string linkOnlineStatus(const std::string& port);
// "Brak danych z odbiornika na COM1 — sprawdź port i prędkość (baud)"
std::string noReceiverDataStatus(const std::string& port);

struct LinkFacts {
    bool online = false;
    std::string port;
    std::uint64_t generation = 0;  // a new one with every connection
    bool hasSample = false;        // a sample arrived on this connection
    bool fix = false;              // and the last one is good (a valid fix)
};

// Follows the link from tick to tick (UI thread, under the global lock).
class LinkStatusWatch {
public:
    // The status line to write instead of shown, or none to keep it.
    std::optional<std::string> step(const std::string& shown, const LinkFacts& f, MonoTime now);

private:
    std::uint64_t generation_ = 0;
    bool seenOnline_ = false;
    MonoTime connectedAt_{};
    bool noDataSaid_ = false;
};

// Which port the list preselects: the one connected, else the one
// remembered from the last manual connection, else the first; -1 for an
// empty list.
int preselectedPort(const std::vector<std::string>& ports, const std::string& connected,
                    const std::string& remembered);

}  // namespace vt::view
