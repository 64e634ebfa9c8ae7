// Pictures on the page: the vehicle photo, the workshop's shop lines, the
// banner logo and the watermark.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "reports/layout.h"
#include "reports/layout_text.h"

namespace vt {

namespace {

std::vector<std::uint8_t> binaryOf(const Json& v) {
    if (v.is_binary()) return v.get_binary();
    // A style record may also come from the settings file's own form.
    if (v.is_string())
        if (auto b = base64Decode(v.get_ref<const std::string&>())) return {b->begin(), b->end()};
    return {};
}

// The composited logo JPEGs of the last reports. Decoding, reducing and
// re-encoding a large logo costs tens of milliseconds, and a workshop exports
// report after report with the same two logos; the entry is found by the
// logo's bytes themselves, so a changed logo can never hit a stale picture.
struct LogoCache {
    struct Entry {
        std::vector<std::uint8_t> data;
        int opacity;
        std::vector<std::uint8_t> jpeg;
    };
    std::mutex mu;
    std::vector<Entry> entries;  // newest last, at most two (banner and watermark)

    std::optional<std::vector<std::uint8_t>> find(const std::vector<std::uint8_t>& data, int opacity) {
        std::lock_guard<std::mutex> lock(mu);
        for (const auto& e : entries)
            if (e.opacity == opacity && e.data == data) return e.jpeg;
        return std::nullopt;
    }
    void put(const std::vector<std::uint8_t>& data, int opacity, const std::vector<std::uint8_t>& jpeg) {
        std::lock_guard<std::mutex> lock(mu);
        if (entries.size() >= 2) entries.erase(entries.begin());
        entries.push_back({data, opacity, jpeg});
    }
};

LogoCache& logoCache() {
    static LogoCache cache;
    return cache;
}

// The logo as it is printed: decoded, composited over white and encoded as
// JPEG at quality 95; none when it cannot be read.
std::optional<std::vector<std::uint8_t>> printedLogo(const std::vector<std::uint8_t>& data, const logoSetting& setting) {
    if (auto hit = logoCache().find(data, setting.Opacity)) return hit;
    auto img = decodeLogo(bytesView(data));
    if (!img) return std::nullopt;  // a logo that cannot be read is left out, never an error
    auto jpeg = encodeJpeg(composite(*img, setting, 0xffffff), 95);
    if (!jpeg) return std::nullopt;
    logoCache().put(data, setting.Opacity, *jpeg);
    return std::move(*jpeg);
}

}  // namespace

void reportPage::photoBytes(std::vector<std::uint8_t> jpeg, double x, double y, double w, double h) {
    if (jpeg.empty()) return;
    auto hdr = readReportJpeg(bytesView(jpeg));
    if (!hdr) return;
    double iw = static_cast<double>(hdr->width), ih = static_cast<double>(hdr->height);
    double s = std::min(w / iw, h / ih);
    reportOp op;
    op.kind = reportKind::photo;
    op.x = x + (w - iw * s) / 2;
    op.y = y + (h - ih * s) / 2;
    op.w = iw * s;
    op.h = ih * s;
    op.iw = static_cast<int>(hdr->width);
    op.ih = static_cast<int>(hdr->height);
    op.image = std::move(jpeg);
    ops.push_back(std::move(op));
}

void reportPage::photo(const Json& record, double x, double y, double w, double h) {
    const Json& v = get(record, "report_photo");
    if (!v.is_binary()) return;
    photoBytes(v.get_binary(), x, y, w, h);
}

Image composite(const Image& img, const logoSetting& setting, std::uint32_t background) {
    int a = std::max(1, static_cast<int>(std::ceil(std::max(img.width, img.height) / 1024.0)));
    Image out;
    out.width = std::max(1, img.width / a);
    out.height = std::max(1, img.height / a);
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    const unsigned bg[3] = {(background >> 16) & 255u, (background >> 8) & 255u, background & 255u};
    const unsigned cov = static_cast<unsigned>(std::clamp(setting.Opacity, 0, 100)) * 255u / 100u;
    const bool haveSource = img.width > 0 && img.height > 0 &&
                            img.rgba.size() >= static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            std::uint8_t* d = &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) * 4];
            d[3] = 255;
            if (!haveSource) {
                for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(bg[c]);
                continue;
            }
            int sx = std::min(img.width - 1, x * a), sy = std::min(img.height - 1, y * a);
            const std::uint8_t* s = &img.rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(sx)) * 4];
            // Source over background, the source's own alpha scaled by the
            // uniform coverage: out = s*sa*cov + bg*(1 - sa*cov), in 1/255^2.
            unsigned k = s[3] * cov;  // 0 .. 255*255
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<std::uint8_t>((s[c] * k + bg[c] * (65025u - k) + 32512u) / 65025u);
        }
    }
    return out;
}

void reportPage::branding(const Json& record, int stage) {
    const Json& style = get(record, "style");
    const Json& shop = get(style, "Shop");
    const Json& logos = get(style, "Logos");
    if (!shop.is_array() || !logos.is_array()) return;

    std::string lines[4];
    bool allEmpty = true;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i < shop.size() && shop[i].is_string()) lines[i] = shop[i].get<std::string>();
        if (!lines[i].empty()) allEmpty = false;
    }
    if (stage == 0) {
        double y = 19;
        for (const auto& l : lines) {
            if (text::trim(l).empty()) continue;
            reportOp op;
            op.kind = reportKind::text;
            op.color = "#17202b";
            op.text = shortText(l, 26);
            op.x = 121;
            op.y = y;
            op.size = 7;
            op.bold = true;
            ops.push_back(std::move(op));
            y += 12;
        }
    }

    std::size_t which = stage == 0 ? 0 : 1;
    if (which >= logos.size()) return;
    const Json& logo = logos[which];
    if (!isTrue(logo, "Enabled")) return;
    std::vector<std::uint8_t> data = binaryOf(get(logo, "Data"));
    if (data.empty()) return;
    logoSetting setting;
    // Clamped before the conversion: a style record built by hand may carry
    // anything, and an out-of-range double does not convert to int.
    auto percent = [&](const char* key) {
        double v = num(logo, key);
        return !(v >= 0) ? 0 : v > 100 ? 100 : static_cast<int>(v);
    };
    setting.Size = percent("Size");
    setting.Opacity = percent("Opacity");
    auto jpeg = printedLogo(data, setting);
    if (!jpeg) return;
    double g = setting.Size / 100.0;
    if (stage == 0) {
        photoBytes(std::move(*jpeg), 24, 12, (allEmpty ? 190 : 90) * g, 50 * g);
    } else {
        double w = 588 * g, h = 268 * g;
        photoBytes(std::move(*jpeg), 421 - w / 2, 344 - h / 2, w, h);
    }
}

}  // namespace vt
