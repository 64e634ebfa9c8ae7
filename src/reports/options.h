#pragma once
// Report personalisation: the workshop's shop lines and logos, and the manual
// weather typed on the GPS page, kept together in "personalizacja.json".
//
// The field names are the names of the file's keys, which is why they are
// capitalised; files exported by earlier versions must keep loading.
#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"
#include "model/json.h"
#include "reports/image_info.h"

namespace vt {

inline constexpr const char* kOptionsFile = "personalizacja.json";
// A settings file of this size or more is refused unread: two 4 MiB logos in
// Base64 fit with room to spare, a runaway file does not.
inline constexpr std::size_t kOptionsFileLimit = 12582912;
inline constexpr std::size_t kLogoBytesLimit = 4194304;

struct logoSetting {
    bool Enabled = false;
    int Size = 80;      // percent of the logo's box, 1..100
    int Opacity = 100;  // percent coverage over white, 0..100
    std::vector<std::uint8_t> Data;  // the PNG or JPEG file as the user chose it

    bool operator==(const logoSetting&) const = default;
};

struct options {
    int Version = 2;
    bool Manual = false;
    // Temperature in degrees C, local pressure in hPa, head wind in m/s, as typed.
    std::vector<std::string> Weather{"15", "1013", "0"};
    // Company, telephone, e-mail, web address.
    std::array<std::string, 4> Shop{};
    // Banner (top left) and watermark (behind the chart).
    std::array<logoSetting, 2> Logos{logoSetting{false, 80, 100, {}}, logoSetting{false, 65, 20, {}}};

    bool operator==(const options&) const = default;
};

// Reads at most 12 MiB from in, converts a version 1 file and validates every
// field. dest is written only on success, so a rejected file leaves the
// caller's current options as they were.
Status readOptions(std::istream& in, options& dest);
// readOptions of a file; a missing file fails with code kNotFound.
Status readOptionsFile(const std::string& path, options& dest);

// "personalizacja.json" in the given data folder.
std::string optionsPath(const std::string& dataFolder);

// The file's JSON text: fields in their declared order, no white space.
std::string optionsJson(const options& o);

// Writes the options into folder/name through a temporary "config-*" file in
// the same folder, renamed over the target; nothing is left behind on failure.
Status saveFile(const std::string& folder, const std::string& name, const options& o);

// Accepts a PNG or JPEG logo of at most 4 MiB, 4096 px a side and 8 Mpx,
// judged from its header before any pixel is decoded.
// name: the logo as the user knows it ("Plik logo C:\\logo.png"), put in
// front of a decoding fault; the size rule's text stands on its own.
Result<Image> decodeLogo(std::string_view bytes, std::string_view name = {});

// The options as the report record carries them under "style": shop lines
// and logos, logo bytes as JSON binary values. Held in memory only.
Json styleRecord(const options& o);

}  // namespace vt
