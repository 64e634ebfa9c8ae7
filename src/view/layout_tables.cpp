#include "view/layout_tables.h"

namespace vt::view {

namespace {

using K = ControlKind;
using F = ControlFont;

ControlSpec spec(int id, K kind, std::string caption, std::string tag, F font = F::Control) {
    ControlSpec c;
    c.id = id;
    c.kind = kind;
    c.caption = std::move(caption);
    c.tag = std::move(tag);
    c.font = font;
    return c;
}
ControlSpec button(int id, std::string caption, std::string tag) { return spec(id, K::Button, std::move(caption), std::move(tag)); }
ControlSpec label(int id, std::string caption, std::string tag, F font = F::Control) {
    return spec(id, K::Label, std::move(caption), std::move(tag), font);
}
ControlSpec edit(int id, std::string text, std::string tag) { return spec(id, K::Edit, std::move(text), std::move(tag)); }
ControlSpec check(int id, std::string caption, std::string tag, bool on) {
    ControlSpec c = spec(id, K::Check, std::move(caption), std::move(tag));
    c.checked = on;
    return c;
}
ControlSpec dropDown(int id, std::string tag, std::vector<std::string> items = {}) {
    ControlSpec c = spec(id, K::DropDown, "", std::move(tag));
    if (!items.empty()) c.selected = 0;
    c.items = std::move(items);
    return c;
}

}  // namespace

std::string liveButtonCaption(bool enabled) { return enabled ? "LIVE: auto" : "LIVE: wył."; }

std::vector<ControlSpec> headerControls() {
    return {
        button(1, "Pomiar", "all"),
        button(2, "Pojazd", "all"),
        button(3, "Archiwum", "all"),
        button(4, "GPS / ustawienia", "all"),
        label(8, "GNSS offline", "all", F::Small),
        button(5, "Motyw", "all"),
        button(7, "Pomoc", "all"),
        label(9, kStatusReady, "hidden"),
    };
}

std::vector<ControlSpec> runControls(const TableInputs& in) {
    return {
        label(10, "Pojazd z bazy", "run", F::Small),
        dropDown(11, "run"),
        label(12, "Masa całkowita [kg]", "run", F::Small),
        edit(13, "", "run"),
        label(14, "km/h przy 3000 RPM", "run", F::Small),
        edit(15, "", "run"),
        label(16, "Bieg / napęd", "run", F::Small),
        edit(17, "3", "run"),
        dropDown(18, "run", {"FWD", "RWD", "AWD"}),
        label(22, "Rodzaj pomiaru", "run", F::Small),
        dropDown(23, "hidden", {"MOD", "BASE"}),
        button(164, "SERIA", "run"),
        button(165, "MOD", "run"),
        button(25, "UZBRÓJ POMIAR", "run"),
        button(26, "Anuluj / stop", "run"),
        button(28, "Do bazy…", "run"),
        label(29, "Porównanie z archiwum", "run", F::Small),
        dropDown(30, "run"),
        label(31, "Silnik: — KM", "hidden", F::Value),
        label(32, "Moment: — Nm", "hidden", F::Value),
        label(33, "Koła: — KM", "hidden", F::Value),
        label(34, "— km/h", "hidden", F::Value),
        label(35, "Jakość: brak pomiaru", "hidden"),
        label(36, "RPM z kalibracji • moc estymowana • zamknięty odcinek", "hidden"),
        label(37, "Automatyczny pomiar + wybieg 15 s", "hidden"),
        label(38, "Pogoda: model offline", "hidden"),
        label(140, "POGODA / oczekiwanie na GPS", "hidden", F::Small),
        label(141, "Temperatura: —   |   Ciśnienie: —   |   Wiatr: —", "hidden", F::ButtonFont),
        button(39, "Połącz GPS", "run"),
        button(150, "Raport PDF + PNG", "run"),
        button(151, "Raporty", "run"),
        button(152, "\u2212", "run"),
        button(153, "+", "run"),
        button(154, "1:1", "run"),
        button(155, liveButtonCaption(in.liveEnabled), "run"),
        button(161, "Wszystkie auta", "run"),
        button(162, "Wróć do wykresu", "run"),
    };
}

std::vector<ControlSpec> saveControls() {
    std::vector<ControlSpec> c = {
        button(157, "★ Ulubiony", "save"),
        button(158, "Zdjęcie pojazdu", "save"),
        label(40, "Zapisz pomiar do nowego lub istniejącego pojazdu.", "save"),
        label(41, "Przypisz do", "save"),
        dropDown(42, "save"),
    };
    static const char* fields[] = {"Marka / model", "Rok", "Silnik / kod", "Rejestracja / VIN",
                                   "Klient", "Seryjne KM", "Seryjne Nm", "Modyfikacje / uwagi"};
    for (int i = 0; i < 8; ++i) {
        c.push_back(label(50 + i, fields[i], "save"));
        c.push_back(edit(60 + i, "", "save"));
    }
    c.push_back(button(70, "Zapisz pojazd i pomiar", "save"));
    c.push_back(button(71, "Powrót do wykresu", "save"));
    c.push_back(label(72, "", "save"));
    return c;
}

std::vector<ControlSpec> dbControls() {
    std::vector<ControlSpec> c = {
        label(160, "Ostatnie pomiary", "db"),
        label(80, "Szukaj", "db"),
        spec(81, K::ArchiveList, "", "db"),
        button(170, "Zaznacz wszystkie", "db"),
        button(171, "Odznacz wszystkie", "db"),
        button(172, "Usuń zaznaczone", "db"),
        button(173, "Usuń widoczne", "db"),
        button(174, "Utwórz kopię", "db"),
        button(175, "Przywróć kopię", "db"),
        button(176, "Folder kopii", "db"),
        button(82, "Otwórz pomiar", "db"),
        button(83, "Ustaw jako referencję", "db"),
        button(84, "Eksport CSV + surowy GPS", "db"),
        button(85, "Otwórz folder Raporty", "db"),
        label(86, "", "db"),
        button(87, "Raport SVG", "db"),
        button(88, "Raport PDF + PNG", "db"),
        button(89, "Przelicz / wygładzanie", "db"),
        button(102, "Powtarzalność serii", "db"),
    };
    // The archive offers these through its "Więcej opcji…" menu; the page
    // itself has no place for them.
    for (ControlSpec& s : c)
        switch (s.id) {
            case 83: case 84: case 85: case 87: case 89: case 102: case 173: case 174: case 175: case 176:
                s.tag = "hidden";
                break;
            default:
                break;
        }
    return c;
}

std::vector<ControlSpec> gpsControls(const TableInputs& in) {
    std::vector<ControlSpec> c = {
        check(19, "Automatyczny koniec", "gps", true),
        edit(20, "1800", "gps"),
        edit(21, "4200", "gps"),
        check(24, "Wybieg po pomiarze (15 s)", "gps", true),
        label(90, "Port COM", "gps"),
        dropDown(91, "gps"),
        button(92, "Odśwież porty", "gps"),
        label(93, "Baudrate", "gps"),
        dropDown(94, "gps", {"115200", "230400", "460800", "921600", "38400", "9600"}),
        label(95, "Częstotliwość żądana", "gps"),
        dropDown(96, "gps", {"25", "20", "10", "5"}),
        button(97, "Połącz + konfiguruj", "gps"),
        button(98, "Rozłącz", "gps"),
        button(101, "Połącz bez konfiguracji", "gps"),
        label(99, "GPS offline", "gps"),
        label(100, "Ustawienia modelu oporów / sprawności (wartości szacunkowe)", "gps"),
    };
    static const char* labels[] = {"CdA [m²]",           "Crr",          "Masa obrotowa [%]",
                                   "Sprawność napędu [%]", "Temperatura [°C]", "Ciśn. lokalne [hPa]",
                                   "Wiatr czołowy [m/s]", "Nachylenie [%]", "Wygładzanie [s]"};
    static const char* values[] = {"0.75", "0.012", "3", "90", "15", "1013", "0", "0", "1.0"};
    for (int i = 0; i < 9; ++i) c.push_back(label(110 + i, labels[i], "gps"));
    for (int i = 0; i < 9; ++i) c.push_back(edit(120 + i, values[i], "gps"));
    c.push_back(label(130, "Firmware / ACK: —", "gps"));
    c.push_back(check(131, "Ręczne parametry / tryb zaawansowany", "gps", false));
    c.push_back(check(132, "Automatyczna pogoda GPS", "gps", in.weatherEnabled));
    c.push_back(label(137, "MET Norway — kontakt (opcjonalny)", "gps"));
    c.push_back(edit(138, in.weatherContact, "gps"));
    c.push_back(label(133, "Start RPM / koniec RPM", "gps"));
    c.push_back(label(134, "Pogoda: model offline", "gps"));
    c.push_back(button(135, "Zainstaluj paczkę aktualizacji...", "gps"));
    c.push_back(label(136, "Bright Sky / MET Norway — bez klucza, przybliżona pozycja GPS. Włącz, aby pobierać pogodę.", "gps"));
    c.push_back(check(177, "Ekran LIVE podczas pomiaru", "gps", in.liveEnabled));
    c.push_back(check(178, "Odliczanie 5 s (zamiast 3 s)", "gps", in.countdown5));
    c.push_back(check(179, "Otwórz Raporty po eksporcie", "gps", in.openReportsAfterExport));
    return c;
}

}  // namespace vt::view
