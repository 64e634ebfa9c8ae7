#pragma once
// The two files the performance page writes into the reports folder: the
// timing results as "Osiagi-*.csv" and a byte copy of the recovery file of
// an unfinished capture as "Odzyskany-*.json". Both get a fresh name (an
// existing file is never replaced) and are complete on disk or absent.
#include <string>

#include "model/error.h"
#include "reports/export_folder.h"
#include "timing/performance_session.h"

namespace vt::view {

inline constexpr const char* kPerfCsvPattern = "Osiagi-*.csv";
inline constexpr const char* kRecoveredPattern = "Odzyskany-*.json";
inline constexpr const char* kRecoveredStatus = "Wyeksportowano niepełne dane GPS";

// "tryb;pomiar;czas_s;status", then one line per measured result.
std::string perfCsvText(const performanceSession& s);

// Writes the CSV into folder; the full path of the new file.
Result<std::string> writePerformanceCSV(const std::string& folder, const performanceSession& s);

// What a missing recovery file is to the user.
inline constexpr const char* kNoRecoveryData =
    "Brak niepełnych danych GPS do odzyskania: żaden pomiar nie został przerwany";

// Reads "ostatni-niepelny-pomiar.json" from dataDir, checks that it holds one
// JSON object, makes sure the reports folder exists and copies the bytes
// there. A missing, unreadable or broken file creates nothing, not even the
// folder.
Result<std::string> exportRecovery(const std::string& dataDir, const ExportContext& ctx);

}  // namespace vt::view
