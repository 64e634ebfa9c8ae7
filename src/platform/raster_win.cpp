/*
 * Draws on a top-down 32-bit DIB section selected into a memory device context, so GDI calls and
 * direct pixel access work on the same memory. createRaster makes the context, then the bitmap,
 * then the selection, and releases what it has made when a step fails; after that the canvas owns
 * them. Pens, brushes and fonts live for a single call. GDI may batch drawing, so the pixel
 * pointer is handed out only after a flush.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/files.h"
#include "platform/raster.h"
#include "platform/wide.h"

namespace vt {

namespace {

class GdiRaster final : public Raster {
public:
    GdiRaster(int w, int h, HDC dc, HBITMAP bmp, HGDIOBJ old, void* bits)
        : Raster(w, h), dc_(dc), bmp_(bmp), old_(old), bits_(static_cast<std::uint8_t*>(bits)) {}
    // GDI does not delete a bitmap that is still selected into a context, so the original one goes
    // back first.
    ~GdiRaster() override {
        SelectObject(dc_, old_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }

    void fillRect(int left, int top, int right, int bottom, std::uint32_t color) override {
        HBRUSH br = CreateSolidBrush(static_cast<COLORREF>(color));
        if (!br) return;
        // FillRect leaves out the right and bottom edges, which gives the half-open range the
        // interface promises.
        RECT r{left, top, right, bottom};
        FillRect(dc_, &r, br);
        DeleteObject(br);
    }

    void strokeSegment(int x1, int y1, int x2, int y2, int width, std::uint32_t color) override {
        // A solid pen wider than one pixel is geometric with round end caps,
        // which is the round-capped stroke the page model asks for.
        HPEN pen = CreatePen(PS_SOLID, width, static_cast<COLORREF>(color));
        if (!pen) return;
        HGDIOBJ old = SelectObject(dc_, pen);
        MoveToEx(dc_, x1, y1, nullptr);
        LineTo(dc_, x2, y2);
        // The pen has to leave the context before it can be deleted.
        SelectObject(dc_, old);
        DeleteObject(pen);
    }

    Status drawText(int x, int y, std::string_view text, int pixelHeight, bool bold, std::uint32_t color,
                    int maxWidth) override {
        auto make = [&](int charWidth) {
            // A negative height asks for the em height instead of the cell height; a charWidth of
            // 0 keeps the face's natural proportions.
            return CreateFontW(-pixelHeight, charWidth, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                               DEFAULT_PITCH, L"Segoe UI");
        };
        HFONT font = make(0);
        if (!font) return fail("Nie można utworzyć czcionki raportu");
        std::wstring w = wide(text);
        HGDIOBJ old = SelectObject(dc_, font);
        SIZE ext{};
        TEXTMETRICW tm{};
        // Measured with the natural font already selected. An average width of 10, a line of 500
        // pixels and a maxWidth of 400 give 10 * 400 / 500 = 8. The result is kept at 1 or more,
        // because 0 would ask for the natural width again.
        if (maxWidth > 0 && GetTextExtentPoint32W(dc_, w.c_str(), static_cast<int>(w.size()), &ext) &&
            ext.cx > maxWidth && GetTextMetricsW(dc_, &tm) && tm.tmAveCharWidth > 0) {
            // The same face with narrower glyphs: GDI scales a TrueType
            // face to any average character width.
            int narrow = std::max(1, static_cast<int>(static_cast<long long>(tm.tmAveCharWidth) * maxWidth / ext.cx));
            // If the condensed font cannot be made, the line is drawn at its natural width. The
            // variable old still holds the context's first font, so the restore below works for
            // either one.
            if (HFONT condensed = make(narrow)) {
                SelectObject(dc_, condensed);
                DeleteObject(font);
                font = condensed;
            }
        }
        SetTextAlign(dc_, TA_BASELINE | TA_LEFT);
        SetTextColor(dc_, static_cast<COLORREF>(color));
        SetBkMode(dc_, TRANSPARENT);
        TextOutW(dc_, x, y, w.c_str(), static_cast<int>(w.size()));
        SetTextAlign(dc_, 0);
        SelectObject(dc_, old);
        DeleteObject(font);
        return {};
    }

    void drawPicture(int x, int y, int w, int h, const std::uint8_t* bgrx) override {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height marks the source rows as top-down; equal source and target sizes keep
        // the copy 1:1.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        StretchDIBits(dc_, x, y, w, h, 0, 0, w, h, bgrx, &bi, DIB_RGB_COLORS, SRCCOPY);
    }

    const std::uint8_t* readBack() override {
        GdiFlush();
        return bits_;
    }

protected:
    std::uint8_t* pixelsForWrite() override {
        // GDI draws straight into this memory, so the empty pixelsWritten of the base class is
        // enough here.
        GdiFlush();
        return bits_;
    }

private:
    HDC dc_;
    HBITMAP bmp_;
    HGDIOBJ old_;
    std::uint8_t* bits_;
};

}  // namespace

Result<std::unique_ptr<Raster>> createRaster(int w, int h) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return fail("Nie można utworzyć raportu");
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp || !bits) {
        // Read before the cleanup calls, which could replace the error code.
        DWORD e = GetLastError();
        if (bmp) DeleteObject(bmp);
        DeleteDC(dc);
        return fail("Nie można utworzyć bitmapy raportu: " + systemErrorText(static_cast<int>(e)));
    }
    HGDIOBJ old = SelectObject(dc, bmp);
    if (!old || old == HGDI_ERROR) {
        DeleteObject(bmp);
        DeleteDC(dc);
        return fail("Nie można wybrać bitmapy raportu");
    }
    return std::unique_ptr<Raster>(new GdiRaster(w, h, dc, bmp, old, bits));
}

void releaseRasterCaches() {}

}  // namespace vt
