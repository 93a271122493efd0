# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (packages g++-mingw-w64-x86-64 and
# binutils-mingw-w64-x86-64). The POSIX thread flavour of the compilers: its C++ library has
# std::call_once and std::mutex, which the program's image cache uses; it is linked in statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DOODLIX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DOODLIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DOODLIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DOODLIX_MINGW_TRIPLE}-windres)

# Libraries and headers only from the MinGW tree; programs (the build's own tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${DOODLIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
