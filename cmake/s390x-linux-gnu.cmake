# Cross-building quilm for IBM Z (s390x), big-endian and with an unsigned
# char, with Debian's g++-s390x-linux-gnu; the tests run it under
# qemu-user (qemu-user-static), which finds the s390x C library in the
# cross compiler's folder. Used by the linux-s390x preset:
# cmake --preset linux-s390x.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(triplet s390x-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc) # GoogleTest asks for C too
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x-static -L /usr/${triplet})
