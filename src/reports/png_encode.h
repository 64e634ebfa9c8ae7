#pragma once
// PNG encoding of an opaque picture: 8-bit truecolour, one IDAT, zlib at its
// default level with the filter of each row chosen adaptively.
#include <cstdint>
#include <string>

#include "model/error.h"
#include "reports/image_info.h"

namespace vt {

// The alpha channel of img is dropped: report pictures are opaque by
// construction (the first op paints the white page).
Result<std::string> encodePNG(const Image& img);

}  // namespace vt
