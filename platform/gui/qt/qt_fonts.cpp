/*
 * Builds the layouts' faces as Qt fonts, sized in pixels rather than points so that the size does
 * not follow the screen's logical DPI.
 */
#include "platform/gui/qt/qt_fonts.h"

#include <QStringList>

namespace qtm614 {
namespace {

constexpr int kWindowFontPx = 10;
constexpr int kBoldFontPx = 14;  // 16 pixels from ascent to descent, the labels' height
constexpr int kFixedFontPx = 13;

QFont sansFont(const QString& family, int pixelSize, bool bold) {
  QFont font;
  // The families are in order of preference: Qt falls back to a later name when an earlier one is
  // not installed, so the wanted face leads and the generic one ends the list.
  font.setFamilies({family, QStringLiteral("DejaVu Sans Condensed"),
                    QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Sans Serif")});
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QFont fixedPitchFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                    QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  // The hint matters only when none of the families above is found.
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(kFixedFontPx);
  return font;
}

}  // namespace

QFont windowFont() { return sansFont(QStringLiteral("MS Sans Serif"), kWindowFontPx, false); }

QFont layoutFont(FontKind kind) {
  switch (kind) {
    case FontKind::Window:
      return windowFont();
    case FontKind::BoldSystem16:
      return sansFont(QStringLiteral("System"), kBoldFontPx, true);
    case FontKind::FixedPitch13:
      return fixedPitchFont();
  }
  // Reached only for a value outside the cases above.
  return windowFont();
}

bool drawnInBlack(FontKind kind) { return kind != FontKind::Window; }

}  // namespace qtm614
