// libFuzzer target: the personalisation file and the picture headers on
// arbitrary bytes. Every input ends in options or an error, never a crash;
// accepted options write a file that reads back to the same options; the
// header reader never reports a size the decoder then disagrees with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "reports/image_info.h"
#include "reports/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);

    vt::options o;
    std::istringstream in(bytes);
    if (vt::readOptions(in, o)) {
        std::istringstream again(vt::optionsJson(o));
        vt::options back;
        if (!vt::readOptions(again, back) || !(back == o)) std::abort();
    } else if (!(o == vt::options{})) {
        std::abort();  // a rejected file must leave the destination alone
    }

    auto h = vt::readImageHeader(bytes);
    auto img = vt::decodeLogo(bytes);
    if (img) {
        if (!h || img->width != h->width || img->height != h->height) std::abort();
        if (img->rgba.size() != static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height) * 4)
            std::abort();
    }
    vt::readReportJpeg(bytes);
    if (auto d = vt::base64Decode(bytes)) {
        if (vt::base64Decode(vt::base64Encode(*d)) != d) std::abort();
    }
    return 0;
}
