// Names the Win32 program, its resources and its tests share.
#pragma once

namespace glyphery::platform {

// The icon group in the executable's resources (the id the system's default application icon uses).
inline constexpr int kIconResource = 32512;
// The main window's class, by which tests and tools find the window.
inline constexpr wchar_t kMainWindowClass[] = L"GlypheryMainWindow";

}  // namespace glyphery::platform
