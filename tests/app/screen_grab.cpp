// Saves a picture of the whole screen of $DISPLAY as a PNG file and, given a rectangle, checks
// that something is drawn inside it: at least kLeastInk pixels differ from the rectangle's most
// common colour (its background).
// Usage: screen_grab OUT.png [LEFT TOP WIDTH HEIGHT]; exit status 0 saved (and inked), 1 failed,
// 3 the rectangle is blank.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

constexpr int kLeastInk = 40;

// The pixels of the rectangle that are not its most common colour.
int inkInside(const QImage& image, const QRect& rect) {
  std::map<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) ++counts[image.pixel(x, y)];
  }
  int most = 0;
  int total = 0;
  for (const auto& [colour, count] : counts) {
    total += count;
    if (count > most) most = count;
  }
  return total - most;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: screen_grab OUT.png [LEFT TOP WIDTH HEIGHT]\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    std::fprintf(stderr, "screen_grab: no screen\n");
    return 1;
  }
  const QPixmap shot = screen->grabWindow(0);
  if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "screen_grab: could not save %s\n", argv[1]);
    return 1;
  }
  if (argc == 2) return 0;
  const QRect rect(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  const QImage image = shot.toImage();
  if (rect.isEmpty() || !image.rect().contains(rect)) {
    std::fprintf(stderr, "screen_grab: the rectangle is not on the screen\n");
    return 1;
  }
  const int ink = inkInside(image, rect);
  std::printf("screen_grab: %d drawn pixels inside the rectangle\n", ink);
  return ink >= kLeastInk ? 0 : 3;
}
