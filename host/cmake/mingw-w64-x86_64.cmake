# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PM_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PM_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Everything of the C and C++ run times is linked in, so no mingw DLL has to ship beside the
# programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
