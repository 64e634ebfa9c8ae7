#pragma once
// Every control and every page of the window by name. The numbers are the
// controls' child ids and stay what they are: the end-to-end scenarios and
// the UI driver work the window by number, and stored settings never see
// them. The registry, the hooks and the page logic take these types only,
// so a bare number cannot name a control by mistake; the few places that
// must turn a number into a control (WM_COMMAND, the driver's edge) say so
// with `ctlOf`.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace vt::view {

enum class Ctl : int {
    None = 0,
    // --- header ---
    TabRun = 1,
    TabVehicle = 2,
    TabArchive = 3,
    TabGps = 4,
    ThemeSwitch = 5,
    TabPerformance = 6,
    Help = 7,  // "Pomoc": the workshop's guide
    GnssBadge = 8,
    StatusLine = 9,
    // --- measurement page ---
    VehicleLabel = 10,
    Vehicle = 11,
    MassLabel = 12,
    Mass = 13,
    GearSpeedLabel = 14,
    GearSpeed = 15,
    GearLabel = 16,
    Gear = 17,
    Drive = 18,
    AutoEnd = 19,
    StartRpm = 20,
    EndRpm = 21,
    RunKindLabel = 22,
    RunKind = 23,
    Coast = 24,
    Arm = 25,
    StopCancel = 26,
    ToSave = 28,
    ComparisonLabel = 29,
    Comparison = 30,
    EnginePower = 31,
    Torque = 32,
    WheelPower = 33,
    Speed = 34,
    Quality = 35,
    RpmNote = 36,
    AutoNote = 37,
    WeatherNote = 38,
    ConnectGps = 39,
    // --- save page ---
    SaveIntro = 40,
    AssignLabel = 41,
    Assign = 42,
    SaveLabelFirst = 50,  // 50-57: "Marka / model" ... "Modyfikacje / uwagi"
    SaveEditFirst = 60,   // 60-67, each below its label 50 + i
    SaveVehicleRun = 70,
    SaveBack = 71,
    SaveStatus = 72,
    // --- archive page ---
    SearchLabel = 80,
    ArchiveList = 81,
    OpenRun = 82,
    SetReference = 83,
    ExportCsv = 84,
    OpenReports = 85,
    Repeatability = 86,
    ReportSvg = 87,
    ArchiveReport = 88,
    Recompute = 89,
    // --- GPS page ---
    PortLabel = 90,
    Port = 91,
    RefreshPorts = 92,
    BaudLabel = 93,
    Baud = 94,
    RateLabel = 95,
    Rate = 96,
    ConnectConfigure = 97,
    Disconnect = 98,
    GpsState = 99,
    ModelHeading = 100,
    ConnectPlain = 101,
    SeriesRepeatability = 102,
    AdvancedLabelFirst = 110,  // 110-118: "CdA [m²]" ... "Wygładzanie [s]"
    Cda = 120,                 // 120-128, each beside its label 110 + i
    Crr = 121,
    RotatingMass = 122,
    Efficiency = 123,
    Temperature = 124,
    Pressure = 125,
    Wind = 126,
    Grade = 127,
    Smoothing = 128,
    Firmware = 130,
    Advanced = 131,
    AutoWeather = 132,
    RpmRangeLabel = 133,
    WeatherState = 134,
    InstallUpdate = 135,
    WeatherNotice = 136,
    ContactLabel = 137,
    Contact = 138,
    WeatherHeading = 140,
    WeatherLine = 141,
    Report = 150,
    Reports = 151,
    ZoomOut = 152,
    ZoomIn = 153,
    ZoomReset = 154,
    Live = 155,
    Favourite = 157,
    VehiclePhoto = 158,
    RecentLabel = 160,
    AllCars = 161,
    BackToChart = 162,
    Stock = 164,
    Modified = 165,
    SelectAll = 170,
    SelectNone = 171,
    DeleteSelected = 172,
    DeleteVisible = 173,
    MakeCopy = 174,
    RestoreCopy = 175,
    CopiesFolder = 176,
    LiveOption = 177,
    Countdown5 = 178,
    OpenReportsOption = 179,
    // --- catalog page ---
    Catalog = 180,
    CatalogHint = 181,
    CatalogQuery = 182,
    CatalogSearch = 183,
    CatalogDownload = 184,
    CatalogImport = 185,
    CatalogStatus = 186,
    CatalogList = 187,
    CatalogVariant = 188,
    CatalogBaseLabel = 189,
    CatalogBase = 190,
    CatalogExtraLabel = 191,
    CatalogExtra = 192,
    CatalogChecked = 193,
    CatalogApply = 194,
    CatalogBack = 195,
    CatalogAttribution = 196,
    CatalogLicence = 197,
    CatalogWeighed = 198,
    // --- mass revision page ---
    RevisionIntro = 200,
    RevisionSummary = 201,
    RevisionMassLabel = 202,
    RevisionMass = 203,
    RevisionWeighed = 204,
    RevisionDiagnostics = 205,
    RevisionSource = 206,
    RevisionPreview = 207,
    RevisionSave = 208,
    RevisionBack = 209,
    RevisionCard = 210,
    RevisionSmoothLabel = 211,
    RevisionSmooth = 212,
    // --- preferences ---
    Preferences = 220,
    ArchiveQuality = 221,
    PreferencesBack = 238,
    AutoGps = 239,
    DailyBackup = 240,
    FooterLabel = 241,
    Footer = 242,
    SavePreferences = 243,
    CsvExcel = 244,  // "CSV dla polskiego Excela"
    RevisionPreviewButton = 245,
    // --- performance and quality pages ---
    PerfHeading = 260,
    PerfArm = 261,
    PerfFinish = 262,
    PerfFromArchive = 264,
    PerfState = 265,
    PerfNote = 266,
    PerfRun = 267,
    PerfQuality = 268,
    PerfCsv = 269,
    PerfLabelFirst = 270,  // 270 + i: the tile's caption
    PerfValueFirst = 280,  // 280 + i: the tile's figure
    QualityBack = 290,
    QualityHeading = 291,
    QualityText = 292,
    QualityToggle = 293,  // "Pełny tekst" / "Lista kontroli"
    RecoverGps = 294,
    // --- names page ---
    RunName = 312,
    EditName = 313,
    NameLabel = 314,
    Name = 315,
    NameInfo = 316,
    SaveName = 317,
    RenameVehicle = 318,
    NamesBack = 319,
    NamesAssign = 320,
    RenameLast = 321,
    NameStatus = 322,
    // --- archive extras ---
    ManualWeather = 330,
    DiagnosticsExport = 334,
    ArchiveSearch = 340,
    ArchiveVehicleFilter = 341,
    ArchiveKindFilter = 342,
    CompareTwo = 343,
    StockToModified = 344,
    Vehicles = 345,
    MoreOptions = 346,
    // --- report studio ---
    Studio = 350,
    BannerCheck = 351,  // the banner's six controls; the watermark's are 357-362 in the same order
    BannerPick = 352,
    BannerSizeLabel = 353,
    BannerSize = 354,
    BannerOpacityLabel = 355,
    BannerOpacity = 356,
    WatermarkCheck = 357,
    WatermarkPick = 358,
    WatermarkSizeLabel = 359,
    WatermarkSize = 360,
    WatermarkOpacityLabel = 361,
    WatermarkOpacity = 362,
    ShopLabelFirst = 364,  // 364-367: "Firma", "Telefon", "E-mail", "WWW"
    ShopName = 368,        // 368-371, below their labels
    ShopPhone = 369,
    ShopEmail = 370,
    ShopWeb = 371,
    StudioBack = 372,
    StudioExport = 373,
    StudioImport = 374,
    StudioDefaults = 375,
    StudioRemovePictures = 376,
    // --- vehicle cards ---
    CarsSearchLabel = 390,
    CarsSearch = 391,
    CarsList = 392,
    CarsLabelFirst = 393,  // 393-400: "Marka i model" ... "Uwagi"
    CarsEditFirst = 401,   // 401-408, beside their labels
    CarsSave = 409,
    CarsLoad = 410,
    CarsRuns = 411,
    CarsArchive = 412,
    AllVehicles = 413,
    // --- log import ---
    ImportMenuButton = 420,  // hidden; "Importuj dziennik…" in the archive's menu
    ImportTitle = 421,
    ImportFile = 422,
    ImportCardLabel = 423,
    ImportCard = 424,
    ImportList = 425,
    ImportSummary = 426,
    ImportStore = 427,
    ImportBack = 428,
    ImportNone = 429,  // "Odznacz wszystkie"
};

constexpr int number(Ctl c) { return static_cast<int>(c); }
// The control `n` places after `c` in a numbered group (50 + i, 120 + i).
constexpr Ctl operator+(Ctl c, int n) { return static_cast<Ctl>(number(c) + n); }
constexpr int operator-(Ctl a, Ctl b) { return number(a) - number(b); }
constexpr bool within(Ctl c, Ctl first, Ctl last) { return number(c) >= number(first) && number(c) <= number(last); }
// A number from outside (a child id of WM_COMMAND) as a control.
constexpr Ctl ctlOf(int n) { return static_cast<Ctl>(n); }

// The pages, in the order of the Parts' page keys.
enum class Page : std::uint8_t { Run, Save, Db, Gps, Catalog, MassRevision, Performance, Quality, Extra, Names, Studio, Cars, Import };

// The page's key ("run", "massrevision", ...), as page titles and logs know it.
std::string_view pageKey(Page p);
std::optional<Page> pageFromKey(std::string_view key);

// A control's page tag: one page, every page (the header) or none (shown
// only by explicit code).
class Tag {
public:
    constexpr Tag(Page p) : kind_(Kind::page), page_(p) {}  // NOLINT: a page is a tag
    static constexpr Tag all() { return Tag(Kind::all); }
    static constexpr Tag hidden() { return Tag(Kind::hidden); }

    constexpr bool isAll() const { return kind_ == Kind::all; }
    constexpr bool isHidden() const { return kind_ == Kind::hidden; }
    constexpr bool is(Page p) const { return kind_ == Kind::page && page_ == p; }
    // Shown by a switch to page p.
    constexpr bool shownOn(Page p) const { return isAll() || is(p); }
    constexpr bool operator==(const Tag&) const = default;

private:
    enum class Kind : std::uint8_t { page, all, hidden };
    constexpr explicit Tag(Kind k) : kind_(k), page_(Page::Run) {}
    Kind kind_;
    Page page_;
};

// The number, the page key, the tag's page key or "all" / "hidden": for
// logs and test messages.
std::ostream& operator<<(std::ostream& os, Ctl c);
std::ostream& operator<<(std::ostream& os, Page p);
std::ostream& operator<<(std::ostream& os, Tag t);

}  // namespace vt::view
