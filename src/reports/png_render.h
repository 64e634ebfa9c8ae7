#pragma once
// The PNG report: the op list rasterised at twice the page size (842 x 595
// points become 1684 x 1190 pixels) and written through a temporary
// ".veltrack-*.png" beside the target, so no reader ever sees half a file.
#include <cstdint>
#include <string>

#include "model/error.h"
#include "reports/image_info.h"
#include "reports/report_op.h"

namespace vt {

Status renderPNG(const reportOps& ops, int pageW, int pageH, const std::string& target);

// The renderer's canvas as an opaque RGBA image: bytes blue, green, red of
// each 32-bit pixel become red, green, blue; alpha is 255.
Image dibImage(const std::uint8_t* pixels, int width, int height);

// Page points to pixels: doubled, halves rounded up, truncated like a C cast.
int reportPixel(double v);
// "#rrggbb" as a COLORREF (red + green*256 + blue*65536); anything that is
// not a hexadecimal number of at most 32 bits is black.
std::uint32_t reportColorRef(const std::string& color);

}  // namespace vt
