/*
 * Builds the lists of control descriptions for the header and the run, save, archive and GPS
 * pages. Small helpers fix the control kind and pass everything through spec(); the page functions
 * then return a fresh vector whose order is the creation order. No state is kept between calls.
 * Only the run and GPS lists depend on the settings in TableInputs, and both must get the same
 * ones to agree on the live setting. No positions are set here.
 */
#include "view/layout_tables.h"

namespace vt::view {

namespace {

using K = ControlKind;
using F = ControlFont;

// Fills the fields common to every kind and leaves checked, items and selected at their defaults
// (false, empty, -1); check() and dropDown() set those on the returned value. The strings come by
// value and are moved on.
ControlSpec spec(Ctl id, K kind, std::string caption, Tag tag, F font = F::Control) {
    ControlSpec c;
    c.id = id;
    c.kind = kind;
    c.caption = std::move(caption);
    c.tag = std::move(tag);
    c.font = font;
    return c;
}
// Page values such as Page::Run are handed over directly as the tag, here and in the other
// helpers, so they must keep converting to Tag without a cast.
ControlSpec button(Ctl id, std::string caption, Tag tag) { return spec(id, K::Button, std::move(caption), std::move(tag)); }
ControlSpec label(Ctl id, std::string caption, Tag tag, F font = F::Control) {
    return spec(id, K::Label, std::move(caption), std::move(tag), font);
}
// An edit box has no caption of its own: the caption field carries its initial text.
ControlSpec edit(Ctl id, std::string text, Tag tag) { return spec(id, K::Edit, std::move(text), std::move(tag)); }
// The initial tick is set after spec(), which knows nothing of check boxes.
ControlSpec check(Ctl id, std::string caption, Tag tag, bool on) {
    ControlSpec c = spec(id, K::Check, std::move(caption), std::move(tag));
    c.checked = on;
    return c;
}
// With items given, the first one starts selected, so their order chooses the default: {"FWD",
// "RWD", "AWD"} starts at FWD. Without items, selected stays -1 and the list starts empty, as for
// the vehicle and port lists.
ControlSpec dropDown(Ctl id, Tag tag, std::vector<std::string> items = {}) {
    ControlSpec c = spec(id, K::DropDown, "", std::move(tag));
    // Must be tested before the next line moves the items away.
    if (!items.empty()) c.selected = 0;
    c.items = std::move(items);
    return c;
}

}  // namespace

// Declared in the header as well, so the caption for either state can be had without building the
// run page's list.
std::string liveButtonCaption(bool enabled) { return enabled ? "LIVE: auto" : "LIVE: wył."; }

// Apart from the status line, these carry Tag::all() rather than one page's tag. The status line
// is created with its starting text but tagged hidden.
std::vector<ControlSpec> headerControls() {
    return {
        button(Ctl::TabRun, "Pomiar", Tag::all()),
        button(Ctl::TabVehicle, "Pojazd", Tag::all()),
        button(Ctl::TabArchive, "Archiwum", Tag::all()),
        button(Ctl::TabGps, "GPS / ustawienia", Tag::all()),
        label(Ctl::GnssBadge, "GNSS offline", Tag::all(), F::Small),
        button(Ctl::ThemeSwitch, "Motyw", Tag::all()),
        button(Ctl::Help, "Pomoc", Tag::all()),
        label(Ctl::StatusLine, kStatusReady, Tag::hidden()),
    };
}

// The live setting is the only input used, for one button's caption. The readouts start with a
// dash in place of a figure and are tagged hidden, yet stay in the list so that their ids are
// created. The hidden run kind list starts at MOD, its first item.
std::vector<ControlSpec> runControls(const TableInputs& in) {
    return {
        label(Ctl::VehicleLabel, "Pojazd z bazy", Page::Run, F::Small),
        dropDown(Ctl::Vehicle, Page::Run),
        label(Ctl::MassLabel, "Masa całkowita [kg]", Page::Run, F::Small),
        edit(Ctl::Mass, "", Page::Run),
        label(Ctl::GearSpeedLabel, "km/h przy 3000 RPM", Page::Run, F::Small),
        edit(Ctl::GearSpeed, "", Page::Run),
        label(Ctl::GearLabel, "Bieg / napęd", Page::Run, F::Small),
        edit(Ctl::Gear, "3", Page::Run),
        dropDown(Ctl::Drive, Page::Run, {"FWD", "RWD", "AWD"}),
        label(Ctl::RunKindLabel, "Rodzaj pomiaru", Page::Run, F::Small),
        dropDown(Ctl::RunKind, Tag::hidden(), {"MOD", "BASE"}),
        button(Ctl::Stock, "SERIA", Page::Run),
        button(Ctl::Modified, "MOD", Page::Run),
        button(Ctl::Arm, "UZBRÓJ POMIAR", Page::Run),
        button(Ctl::StopCancel, "Anuluj / stop", Page::Run),
        button(Ctl::ToSave, "Do bazy…", Page::Run),
        label(Ctl::ComparisonLabel, "Porównanie z archiwum", Page::Run, F::Small),
        dropDown(Ctl::Comparison, Page::Run),
        label(Ctl::EnginePower, "Silnik: — KM", Tag::hidden(), F::Value),
        label(Ctl::Torque, "Moment: — Nm", Tag::hidden(), F::Value),
        label(Ctl::WheelPower, "Koła: — KM", Tag::hidden(), F::Value),
        label(Ctl::Speed, "— km/h", Tag::hidden(), F::Value),
        label(Ctl::Quality, "Jakość: brak pomiaru", Tag::hidden()),
        label(Ctl::RpmNote, "RPM z kalibracji • moc estymowana • zamknięty odcinek", Tag::hidden()),
        label(Ctl::AutoNote, "Automatyczny pomiar + wybieg 15 s", Tag::hidden()),
        label(Ctl::WeatherNote, "Pogoda: model offline", Tag::hidden()),
        label(Ctl::WeatherHeading, "POGODA / oczekiwanie na GPS", Tag::hidden(), F::Small),
        label(Ctl::WeatherLine, "Temperatura: —   |   Ciśnienie: —   |   Wiatr: —", Tag::hidden(), F::ButtonFont),
        button(Ctl::ConnectGps, "Połącz GPS", Page::Run),
        button(Ctl::Report, "Raport PDF + PNG", Page::Run),
        button(Ctl::Reports, "Raporty", Page::Run),
        button(Ctl::ZoomOut, "\u2212", Page::Run),
        button(Ctl::ZoomIn, "+", Page::Run),
        button(Ctl::ZoomReset, "1:1", Page::Run),
        button(Ctl::Live, liveButtonCaption(in.liveEnabled), Page::Run),
        button(Ctl::AllCars, "Wszystkie auta", Page::Run),
        button(Ctl::BackToChart, "Wróć do wykresu", Page::Run),
    };
}

// Three parts in creation order: the fixed controls at the top, eight label and edit pairs, then
// the buttons and an empty status label.
std::vector<ControlSpec> saveControls() {
    std::vector<ControlSpec> c = {
        button(Ctl::Favourite, "★ Ulubiony", Page::Save),
        button(Ctl::VehiclePhoto, "Zdjęcie pojazdu", Page::Save),
        label(Ctl::SaveIntro, "Zapisz pomiar do nowego lub istniejącego pojazdu.", Page::Save),
        label(Ctl::AssignLabel, "Przypisz do", Page::Save),
        dropDown(Ctl::Assign, Page::Save),
    };
    // The position in this array is the offset of the control ids: "Rejestracja / VIN" at index 3
    // gets SaveLabelFirst + 3 and SaveEditFirst + 3. Reordering the texts therefore changes which
    // edit box holds which value.
    static const char* fields[] = {"Marka / model", "Rok", "Silnik / kod", "Rejestracja / VIN",
                                   "Klient", "Seryjne KM", "Seryjne Nm", "Modyfikacje / uwagi"};
    // The bound is written out and must match the number of texts above; both id ranges need eight
    // consecutive ids. Each label is created just before its edit box.
    for (int i = 0; i < 8; ++i) {
        c.push_back(label(Ctl::SaveLabelFirst + i, fields[i], Page::Save));
        c.push_back(edit(Ctl::SaveEditFirst + i, "", Page::Save));
    }
    c.push_back(button(Ctl::SaveVehicleRun, "Zapisz pojazd i pomiar", Page::Save));
    c.push_back(button(Ctl::SaveBack, "Powrót do wykresu", Page::Save));
    c.push_back(label(Ctl::SaveStatus, "", Page::Save));
    return c;
}

// Every entry is first given the archive page's tag; the loop at the end then hides those that the
// page does not show.
std::vector<ControlSpec> dbControls() {
    std::vector<ControlSpec> c = {
        label(Ctl::RecentLabel, "Ostatnie pomiary", Page::Db),
        label(Ctl::SearchLabel, "Szukaj", Page::Db),
        spec(Ctl::ArchiveList, K::ArchiveList, "", Page::Db),
        button(Ctl::SelectAll, "Zaznacz wszystkie", Page::Db),
        button(Ctl::SelectNone, "Odznacz wszystkie", Page::Db),
        button(Ctl::DeleteSelected, "Usuń zaznaczone", Page::Db),
        button(Ctl::DeleteVisible, "Usuń widoczne", Page::Db),
        button(Ctl::MakeCopy, "Utwórz kopię", Page::Db),
        button(Ctl::RestoreCopy, "Przywróć kopię", Page::Db),
        button(Ctl::CopiesFolder, "Folder kopii", Page::Db),
        button(Ctl::OpenRun, "Otwórz pomiar", Page::Db),
        button(Ctl::SetReference, "Ustaw jako referencję", Page::Db),
        button(Ctl::ExportCsv, "Eksport CSV + surowy GPS", Page::Db),
        button(Ctl::OpenReports, "Otwórz folder Raporty", Page::Db),
        label(Ctl::Repeatability, "", Page::Db),
        button(Ctl::ReportSvg, "Raport SVG", Page::Db),
        button(Ctl::ArchiveReport, "Raport PDF + PNG", Page::Db),
        button(Ctl::Recompute, "Przelicz / wygładzanie", Page::Db),
        button(Ctl::SeriesRepeatability, "Powtarzalność serii", Page::Db),
    };
    // The archive offers these through its "Więcej opcji…" menu; the page
    // itself has no place for them.
    for (ControlSpec& s : c)
        switch (s.id) {
            // Only the tag changes: these ten keep their place, caption and id, and are still
            // created. Another control meant for the menu alone needs its id here, otherwise the
            // default branch leaves it on the page.
            case Ctl::SetReference: case Ctl::ExportCsv: case Ctl::OpenReports: case Ctl::ReportSvg: case Ctl::Recompute: case Ctl::SeriesRepeatability: case Ctl::DeleteVisible: case Ctl::MakeCopy: case Ctl::RestoreCopy: case Ctl::CopiesFolder:
                s.tag = Tag::hidden();
                break;
            default:
                break;
        }
    return c;
}

// Uses all five settings, for the weather, contact, live, countdown and report options. The
// drop-downs start at their first item, which is why 115200 stands ahead of the lower and higher
// baud rates and 25 leads the rates.
std::vector<ControlSpec> gpsControls(const TableInputs& in) {
    std::vector<ControlSpec> c = {
        check(Ctl::AutoEnd, "Automatyczny koniec", Page::Gps, true),
        edit(Ctl::StartRpm, "1800", Page::Gps),
        edit(Ctl::EndRpm, "4200", Page::Gps),
        check(Ctl::Coast, "Wybieg po pomiarze (15 s)", Page::Gps, true),
        label(Ctl::PortLabel, "Port COM", Page::Gps),
        dropDown(Ctl::Port, Page::Gps),
        button(Ctl::RefreshPorts, "Odśwież porty", Page::Gps),
        label(Ctl::BaudLabel, "Baudrate", Page::Gps),
        dropDown(Ctl::Baud, Page::Gps, {"115200", "230400", "460800", "921600", "38400", "9600"}),
        label(Ctl::RateLabel, "Częstotliwość żądana", Page::Gps),
        dropDown(Ctl::Rate, Page::Gps, {"25", "20", "10", "5"}),
        button(Ctl::ConnectConfigure, "Połącz + konfiguruj", Page::Gps),
        button(Ctl::Disconnect, "Rozłącz", Page::Gps),
        button(Ctl::ConnectPlain, "Połącz bez konfiguracji", Page::Gps),
        label(Ctl::GpsState, "GPS offline", Page::Gps),
        label(Ctl::ModelHeading, "Ustawienia modelu oporów / sprawności (wartości szacunkowe)", Page::Gps),
    };
    // Labels and starting values are two arrays read by the same index: index 3 pairs "Sprawność
    // napędu [%]" with "90". An entry added to one needs its partner in the other, and the loop
    // bounds raised.
    static const char* labels[] = {"CdA [m²]",           "Crr",          "Masa obrotowa [%]",
                                   "Sprawność napędu [%]", "Temperatura [°C]", "Ciśn. lokalne [hPa]",
                                   "Wiatr czołowy [m/s]", "Nachylenie [%]", "Wygładzanie [s]"};
    static const char* values[] = {"0.75", "0.012", "3", "90", "15", "1013", "0", "0", "1.0"};
    // All nine labels are created before the first edit box, unlike the pairs of the save page, so
    // merging the two loops would change the creation order.
    for (int i = 0; i < 9; ++i) c.push_back(label(Ctl::AdvancedLabelFirst + i, labels[i], Page::Gps));
    // Cda is the first of nine consecutive ids, in the order of the labels: Cda + 5 is the
    // pressure field, starting at 1013.
    for (int i = 0; i < 9; ++i) c.push_back(edit(Ctl::Cda + i, values[i], Page::Gps));
    c.push_back(label(Ctl::Firmware, "Firmware / ACK: —", Page::Gps));
    c.push_back(check(Ctl::Advanced, "Ręczne parametry / tryb zaawansowany", Page::Gps, false));
    c.push_back(check(Ctl::AutoWeather, "Automatyczna pogoda GPS", Page::Gps, in.weatherEnabled));
    c.push_back(label(Ctl::ContactLabel, "MET Norway — kontakt (opcjonalny)", Page::Gps));
    c.push_back(edit(Ctl::Contact, in.weatherContact, Page::Gps));
    c.push_back(label(Ctl::RpmRangeLabel, "Start RPM / koniec RPM", Page::Gps));
    c.push_back(label(Ctl::WeatherState, "Pogoda: model offline", Page::Gps));
    c.push_back(button(Ctl::InstallUpdate, "Zainstaluj paczkę aktualizacji...", Page::Gps));
    c.push_back(label(Ctl::WeatherNotice, "Bright Sky / MET Norway — bez klucza, przybliżona pozycja GPS. Włącz, aby pobierać pogodę.", Page::Gps));
    // Starts from the same setting as the caption of the run page's live button.
    c.push_back(check(Ctl::LiveOption, "Ekran LIVE podczas pomiaru", Page::Gps, in.liveEnabled));
    c.push_back(check(Ctl::Countdown5, "Odliczanie 5 s (zamiast 3 s)", Page::Gps, in.countdown5));
    c.push_back(check(Ctl::OpenReportsOption, "Otwórz Raporty po eksporcie", Page::Gps, in.openReportsAfterExport));
    return c;
}

}  // namespace vt::view
