#include "platform/gui/win32/win32_fonts.h"

#include <cwchar>

namespace qtm614 {
namespace {

// Negative heights ask for the character height (cell height less internal leading) in pixels.
constexpr LONG kBoldSystemHeight = -16;
constexpr LONG kFixedPitchHeight = -13;

HFONT makeFont(const wchar_t* face, LONG height, LONG weight, BYTE pitchAndFamily,
               BYTE charSet = DEFAULT_CHARSET, BYTE quality = DEFAULT_QUALITY) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = charSet;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = quality;
  font.lfPitchAndFamily = pitchAndFamily;
  wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

}  // namespace

HFONT layoutFont(FontKind kind) {
  // Made on first use and kept for the program's life, as the windows that use them are.
  static const HFONT bold = makeFont(L"System", kBoldSystemHeight, FW_BOLD, DEFAULT_PITCH);
  // The readings' face: the ANSI character set, drawn at draft quality.
  static const HFONT fixed = makeFont(L"Courier New", kFixedPitchHeight, FW_NORMAL,
                                      FIXED_PITCH | FF_MODERN, ANSI_CHARSET, DRAFT_QUALITY);
  switch (kind) {
    case FontKind::BoldSystem16:
      return bold;
    case FontKind::FixedPitch13:
      return fixed;
    case FontKind::Window:
      break;
  }
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

TEXTMETRICW fontMetrics(HFONT font) {
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics;
}

int lineHeight(HFONT font) {
  const LONG height = fontMetrics(font).tmHeight;
  return height > 0 ? height : 1;
}

int textWidth(HFONT font, const wchar_t* text, int length) {
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, length, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

}  // namespace qtm614
