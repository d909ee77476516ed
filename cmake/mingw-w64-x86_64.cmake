# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# std::thread and std::mutex need). Dependencies come from scripts/build-windows-deps.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GLYPHERY_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${GLYPHERY_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GLYPHERY_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GLYPHERY_MINGW_TRIPLE}-windres)

# Cross-built dependencies first, then the MinGW sysroot; programs (windres, icotool) from the host.
set(GLYPHERY_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix" CACHE PATH
    "Cross-built Brotli, libcurl and GoogleTest")
set(CMAKE_FIND_ROOT_PATH "${GLYPHERY_WINDOWS_DEPS}" /usr/${GLYPHERY_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see only the cross-built .pc files, never the Linux ones.
set(ENV{PKG_CONFIG_LIBDIR} "${GLYPHERY_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# No MinGW runtime DLLs to ship beside the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# Tests run the .exe files under Wine, through a runner that retries a start Wine itself dropped.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test.sh")
