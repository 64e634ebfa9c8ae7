#pragma once
// Which run, or which pair of runs, a report is made from, what its files are
// called, and the vehicle photo it carries.
//
// Runs are run records (a vt::Run's fields will do: reports never read the
// raw samples); a null value stands for "no run".
#include <optional>
#include <string>
#include <vector>

#include "model/error.h"
#include "model/json.h"
#include "platform/local_time.h"

namespace vt {

bool sameSavedRun(const Json& a, const Json& b);
// The main record with "report_reference" set, the measured run first of a
// model/measurement pair; a run that pairs with nothing comes back unchanged.
Json reportWithReference(const Json& run, const Json& other);
Result<Json> archiveExportSource(const std::vector<Json>& runs);
Result<Json> currentReportSource(const Json& current, const Json& reference);
Result<Json> archiveExportWithComparison(const std::vector<Json>& runs, const Json& current, const Json& reference);

// A copy of the record with "report_photo" holding the vehicle's photo
// re-encoded as JPEG; the record unchanged when there is no usable photo.
Json attachReportPhoto(const Json& record, const std::string& dataDir);

// A copy of the record with "report_vehicle" holding the plate, VIN and
// customer of the run's card as the card has them now (a card edited after
// the run was measured prints its new details); the record unchanged for a
// demonstration run, a run on no card or a card that is gone.
Json attachReportVehicle(const Json& record, const std::vector<Json>& vehicles);

// A run's "created" (UTC, "2025-03-05 14:07:09", as the database stores it)
// in local time; none when it cannot be read.
std::optional<CivilTime> createdLocalTime(const std::string& created);

// Base name of every report file of the record, safe as a file name on every
// system: "Golf 1.9 TDI 151KM MOD 05.03.25 #12 porownanie #9".
std::string reportStem(const Json& record);

}  // namespace vt
