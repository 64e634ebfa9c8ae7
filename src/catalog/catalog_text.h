#pragma once
// The small text operations of the catalog: Unicode-aware lower case and
// letter classes for the scripts a car catalog holds, trimming, the number
// reading of catalog cells, search normalisation and drive classes.
#include <string>
#include <string_view>

namespace vt {

// Lower case of every character (per code point, as Unicode maps it, for
// Latin, Greek and Cyrillic letters).
std::string lowerText(std::string_view s);
// White space removed from both ends (ASCII blanks, NEL, no-break space).
std::string trimCatalog(std::string_view s);
std::string_view trimCatalogView(std::string_view s);

// A cell as a number: trimmed, decimal comma accepted; 0 when it does not
// parse, is not finite, is 0 or less, or is above max.
double catNumber(std::string_view text, double max);

// Lower case, every accented Latin letter as its base letter ("Škoda",
// "Citroën", "Łódź" as "skoda", "citroen", "lodz"), "vw" spelled out, split
// into words of letters and digits joined by single blanks.
std::string normalizedCatalog(std::string_view text);

// normalizedCatalog of texts joined by blanks, appended piece by piece to
// out without building the joined text: a blank between pieces separates
// words anyway, so normalising each and joining the words is the same.
class CatalogNormalizer {
public:
    explicit CatalogNormalizer(std::string& out) : out_(out) {}
    void feed(std::string_view text);

private:
    std::string& out_;
    bool started_ = false;
};

// "AWD", "FWD", "RWD", or "" when the text says nothing clear.
std::string catalogDrive(std::string_view text);

// Catalog numbers as text, with a point whatever the locale and correctly
// rounded whatever the C library does. catFixed: exactly `decimals` digits
// after the point. catShortest: the fewest digits that read back as the same
// number, whole numbers without a point, and an exponent ("1.5e-05",
// "2e+06") below 0.0001 and from a million on.
std::string catFixed(double x, int decimals);
std::string catShortest(double x);

}  // namespace vt
