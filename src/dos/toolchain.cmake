# Building QUILM.COM, quilm for DOS, with Debian's i686 cross compiler
# (g++-i686-linux-gnu): 16-bit real-mode code for a 386 or later, linked
# as a .COM program of one segment by quilm.ld, with the start-up code and
# the few C library functions of this folder in place of a C library. Used
# by the dos preset: cmake --preset dos. What else the DOS build decides
# is in build.cmake.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(QUILM_DOS ON)
set(triplet i686-linux-gnu)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_ASM_COMPILER ${triplet}-gcc)
# No exceptions, no run-time type information, no thread-safe statics and
# no unwind tables: each would need a C++ library that DOS does not have.
# Every function and object in a section of its own, so that the link
# drops what quilm never calls. Inline variables become weak symbols, not
# GNU-unique ones, which ld resolves to address 0 in a flat binary. The
# code is made at the link, for the program as a whole (each function
# keeps the optimization its file was built with): the calls between the
# files are then as small as the calls within one, which leaves the 8 KiB
# room to spare. It is one piece, so that the link makes it alone.
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -ffreestanding -fno-exceptions \
-fno-rtti -fno-pic -fno-asynchronous-unwind-tables -fno-threadsafe-statics \
-ffunction-sections -fdata-sections -fno-gnu-unique -flto")
set(CMAKE_ASM_FLAGS_INIT "-m16")
# Nothing of Debian's C or C++ libraries; the compiler's libgcc only.
set(CMAKE_EXE_LINKER_FLAGS_INIT
	"-nostdlib -static -Wl,--gc-sections -flto -flto-partition=one")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lgcc")
# A test program could not be linked without dos/, so the compiler is
# checked by compiling alone.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# The smallest code, a file of at most 8 KiB (quilm.ld checks it), unless
# the build asks for another type.
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "Build type")
