// The client area of a window as it paints it (PrintWindow into a bitmap, so nothing depends on
// the display), for the Windows checks that look at what a window shows.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace glyphery::test {

inline SIZE client_size(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The first and last rows that hold a pixel other than the window colour; -1 when there is none.
struct PaintedRows {
  int first = -1;
  int last = -1;
  int height = 0;
};

inline PaintedRows painted_rows(HWND window) {
  const SIZE size = client_size(window);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  PrintWindow(window, dc, PW_CLIENTONLY);
  SelectObject(dc, previous);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<RGBQUAD> pixels(static_cast<std::size_t>(size.cx) * size.cy);
  GetDIBits(dc, bitmap, 0, size.cy, pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  const COLORREF background = GetSysColor(COLOR_WINDOW);
  PaintedRows painted{-1, -1, size.cy};
  for (int row = 0; row < size.cy; ++row) {
    for (int column = 0; column < size.cx; ++column) {
      const RGBQUAD& pixel = pixels[static_cast<std::size_t>(row) * size.cx + column];
      if (RGB(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue) == background) continue;
      if (painted.first < 0) painted.first = row;
      painted.last = row;
      break;
    }
  }
  return painted;
}

}  // namespace glyphery::test
