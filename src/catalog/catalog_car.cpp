/*
 * Builds the display texts of a variant and the flat, normalised text that searches look in.
 */
#include "catalog/catalog_car.h"

#include "catalog/catalog_text.h"

namespace vt {

std::string catalogCar::title() const { return trimCatalog(Make + " " + Model + " " + Engine); }

std::string catalogCar::description() const {
    std::string mass = Mass > 0 ? catFixed(Mass, 0) + " kg" : "brak masy";
    return title() + " | " + Generation + " " + Start + "–" + End + " | " + Transmission + " | " + Drive + " | " + mass;
}

std::string catalogSearchText(const catalogCar& c) {
    std::string out;
    out.reserve(c.Make.size() + c.Model.size() + c.Engine.size() + c.Generation.size() + c.Body.size() + c.Fuel.size() +
                c.Transmission.size() + c.Drive.size() + 48);
    out += ' ';
    CatalogNormalizer norm(out);
    // The normalizer remembers across feeds that it has written something, so pieces never run
    // together: "VW" and "Golf" become "volkswagen golf".
    for (const std::string* piece : {&c.Make, &c.Model, &c.Engine, &c.Generation, &c.Body, &c.Fuel, &c.Transmission, &c.Drive})
        norm.feed(*piece);
    // A fraction splits at its point: 110.5 becomes "110 5", just as in a query.
    norm.feed(catShortest(c.HP));
    norm.feed(catShortest(c.NM));
    out += ' ';
    return out;
}

}  // namespace vt
