#pragma once
// The quality page as rows: each check of the quality report with a mark
// (a tick where it passed, a warning, a refusal where nothing could be
// said), its text and its figure, grouped as the report groups them (the
// data of the drive, the influence of ±50 kg, repeatability, the closing
// note). Read from the report's own text, so the rows and the full text
// that stays one click away never disagree.
#include <string>
#include <vector>

#include "view/chart_draw.h"

namespace vt::view {

enum class QualityMark { group, ok, warning, refusal, note };

struct QualityRow {
    QualityMark mark = QualityMark::note;
    std::string text, figure;
    bool operator==(const QualityRow&) const = default;
};

std::vector<QualityRow> qualityRows(const std::string& report);

// The rows drawn into the area, top down, in two columns from an area
// kQualityTwoColumns wide (a maximised full-HD window: a column there still
// keeps a long check's figure whole); rows that do not fit are left out and
// the last line says how many more the full text holds.
inline constexpr int kQualityTwoColumns = 1600;
DrawList buildQualityRows(const std::vector<QualityRow>& rows, IRect area, const Palette& colors);

}  // namespace vt::view
