#pragma once
// The vehicle list page "cars" (its places are `layoutCars` of
// page_layout.h): the captions its module creates its controls with, and
// those of the archive's buttons the same module makes.
#include <array>

namespace vt::view {

inline constexpr const char* kCarsSearchCaption = "Szukaj auta";
// 393 + i beside 401 + i.
inline constexpr std::array<const char*, 8> kCarsLabels = {"Marka i model", "Rok", "Silnik / wersja", "Rejestracja",
                                                         "Klient", "Seryjne KM", "Seryjne Nm", "Uwagi"};
// 409-412.
inline constexpr std::array<const char*, 4> kCarsButtons = {"Zapisz dane", "Wczytaj do pomiaru", "Pomiary pojazdu", "Całe archiwum"};
// 345, 346 and 413 on the archive page.
inline constexpr const char* kVehiclesCaption = "Pojazdy";
inline constexpr const char* kMoreOptionsCaption = "Więcej opcji…";
inline constexpr const char* kAllVehiclesCaption = "Wszystkie pojazdy";

}  // namespace vt::view
