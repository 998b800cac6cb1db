// Looks at a running qtm614.exe from outside, as a user would: both windows by their exact
// captions, and reading lines in the readings window's memo (its line count, and ink in its rows).
// Then closes the main window with its close box, answering the boxes the close sequence shows.
// Exit status 0 when all was there.
//
//   window_probe MAIN_CAPTION READINGS_CAPTION SECONDS [SCREEN.bmp]

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kFormClass[] = L"QTM614Form";
constexpr int kPollMs = 100;
// A reading line draws far more than this in a row of the memo.
constexpr int kInkPixels = 20;

std::wstring widen(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
  wide.resize(static_cast<std::size_t>(n > 0 ? n - 1 : 0));
  return wide;
}

// The pixels of a window's client area, or of the screen for nullptr, as 32-bit values.
std::vector<DWORD> capture(HWND window, int& width, int& height) {
  RECT r{};
  if (window != nullptr) {
    GetClientRect(window, &r);
  } else {
    r.right = GetSystemMetrics(SM_CXSCREEN);
    r.bottom = GetSystemMetrics(SM_CYSCREEN);
  }
  width = r.right;
  height = r.bottom;
  std::vector<DWORD> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (pixels.empty()) return pixels;
  const HDC source = GetDC(window);
  const HDC memory = CreateCompatibleDC(source);
  const HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, source);
  return pixels;
}

// Pixels of the memo's top row, as the screen shows it, that differ from the memo's background
// (read where no line reaches: below the last line, or the row's right end). The top row lies
// above the main window, which covers the memo's lower left part.
int inkInTopRow(HWND memo) {
  int width = 0;
  int height = 0;
  const std::vector<DWORD> screen = capture(nullptr, width, height);
  RECT client{};
  GetClientRect(memo, &client);
  POINT origin{0, 0};
  ClientToScreen(memo, &origin);
  const auto rowHeight = static_cast<int>(SendMessageW(memo, LB_GETITEMHEIGHT, 0, 0));
  if (screen.empty() || rowHeight <= 0 || client.right <= 0) return 0;
  auto at = [&](int x, int y) -> DWORD {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return screen[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF;
  };
  const DWORD background = at(origin.x + client.right - 2, origin.y + 1);
  int ink = 0;
  for (int y = origin.y; y < origin.y + rowHeight; ++y) {
    for (int x = origin.x; x < origin.x + client.right; ++x) {
      if (at(x, y) != background) ++ink;
    }
  }
  return ink;
}

void saveScreen(const char* path) {
  int width = 0;
  int height = 0;
  const std::vector<DWORD> pixels = capture(nullptr, width, height);
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = -height;
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size() * sizeof(DWORD));
  if (FILE* out = std::fopen(path, "wb")) {
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(pixels.data(), sizeof(DWORD), pixels.size(), out);
    std::fclose(out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: window_probe MAIN_CAPTION READINGS_CAPTION SECONDS [SCREEN.bmp]\n");
    return 2;
  }
  const std::wstring mainCaption = widen(argv[1]);
  const std::wstring readingsCaption = widen(argv[2]);
  const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::atoi(argv[3])) * 1000;
  HWND main = nullptr;
  HWND readings = nullptr;
  HWND memo = nullptr;
  LRESULT lines = 0;
  int ink = 0;
  while (GetTickCount() < deadline) {
    main = FindWindowW(kFormClass, mainCaption.c_str());
    readings = FindWindowW(kFormClass, readingsCaption.c_str());
    memo = readings != nullptr ? FindWindowExW(readings, nullptr, L"LISTBOX", nullptr) : nullptr;
    lines = memo != nullptr ? SendMessageW(memo, LB_GETCOUNT, 0, 0) : 0;
    ink = lines > 0 ? inkInTopRow(memo) : 0;
    if (main != nullptr && ink >= kInkPixels) break;
    Sleep(kPollMs);
  }
  if (argc > 4) saveScreen(argv[4]);
  std::printf("main window: %s\nreadings window: %s\nreading lines: %ld\nink in the top line: %d\n",
              main != nullptr ? "found" : "missing", readings != nullptr ? "found" : "missing",
              static_cast<long>(lines), ink);
  if (main != nullptr) {
    PostMessageW(main, WM_CLOSE, 0, 0);
    const DWORD closeDeadline = GetTickCount() + 10000;
    while (IsWindow(main) && GetTickCount() < closeDeadline) {
      if (const HWND box = FindWindowW(L"#32770", nullptr)) PostMessageW(box, WM_COMMAND, IDOK, 0);
      Sleep(kPollMs);
    }
  }
  return main != nullptr && readings != nullptr && lines > 0 && ink >= kInkPixels ? 0 : 1;
}
