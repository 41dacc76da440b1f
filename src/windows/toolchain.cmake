# Cross-building quilm.exe for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64); the tests run under wine. Used by the windows
# preset: cmake --preset windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)
# The posix thread model gives the tests std::thread; it is linked in
# statically like the rest.
set(CMAKE_C_COMPILER ${mingw}-gcc-posix) # GoogleTest asks for C too
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian's wine64 comes without the preloader that keeps the address of
# the shared user data page free, and with address randomization the
# kernel now and then maps something there: wine then fails to start
# ("failed to map the shared user data: c0000018"). Without randomization
# that address stays free; children of wine inherit the setting.
set(CMAKE_CROSSCOMPILING_EMULATOR setarch;x86_64;-R;wine)
