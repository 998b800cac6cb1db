#include "readings/readings_window.h"

#include <QFont>

#include "platform/gui/memo.h"
#include "ui_readings_window.h"

TReadingsF1* ReadingsF1 = nullptr;

namespace {

// 13-pixel Courier New, or the nearest fixed-pitch face where it is missing.
QFont readingsFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                    QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(13);
  return font;
}

}  // namespace

TReadingsF1::TReadingsF1() {
  Ui::TReadingsF1 layout;
  layout.setupUi(this);
  meReadings = layout.meReadings;
  meReadings->setFont(readingsFont());
  // A title bar without any buttons.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  move(331, 20);
}

void TReadingsF1::FormCreate() {
  setWindowTitle(QStringLiteral("Temperature readings from QTM614"));
  meReadings->clearLines();
}
