#include "catalog/catalog_car.h"

#include "catalog/catalog_text.h"

namespace vt {

std::string catalogCar::title() const { return trimCatalog(Make + " " + Model + " " + Engine); }

std::string catalogCar::description() const {
    std::string mass = Mass > 0 ? catFixed(Mass, 0) + " kg" : "brak masy";
    return title() + " | " + Generation + " " + Start + "–" + End + " | " + Transmission + " | " + Drive + " | " + mass;
}

std::string catalogSearchText(const catalogCar& c) {
    std::string text = c.title() + " " + c.Generation + " " + c.Body + " " + c.Fuel + " " + c.Transmission + " " + c.Drive +
                       " " + catShortest(c.HP) + " " + catShortest(c.NM);
    std::string norm = normalizedCatalog(text);
    std::string out;
    out.reserve(norm.size() + 2);
    out += ' ';
    out += norm;
    out += ' ';
    return out;
}

}  // namespace vt
