#pragma once
// One variant of the vehicle catalog: make, model, generation and engine
// with curb mass, power and torque. Texts are trimmed; numbers are 0 when
// unknown.
#include <string>
#include <vector>

namespace vt {

struct catalogCar {
    std::string Make, Model, Generation, Start, End, Body, Engine, Fuel, Transmission, Drive;
    double Mass = 0;  // kg
    double HP = 0;    // KM
    double NM = 0;    // Nm

    // "Make Model Engine | Generation Start–End | Transmission | Drive | 1234 kg".
    std::string description() const;
    // "Make Model Engine", trimmed.
    std::string title() const;

    // The normalised text a search looks in, made once when the catalog is
    // read (a search over 150,000 variants cannot afford to build it anew).
    // Empty for a variant built by hand; the search then builds it itself.
    std::string search;
};

using Catalog = std::vector<catalogCar>;

// " " + the normalised texts and numbers of the variant + " ".
std::string catalogSearchText(const catalogCar& c);

}  // namespace vt
