# Toolchain for cross-compiling Calquo to 64-bit Windows with Debian's
# mingw-w64 (posix thread model) against the static wxWidgets/MSW toolkit
# that scripts/windows-toolkit.sh builds.
#
#   prefix=$(scripts/windows-toolkit.sh)
#   cmake -S . -B build-win \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DwxWidgets_ROOT_DIR="$prefix"
#
# The toolkit prefix is taken from, in order: the wxWidgets_ROOT_DIR CMake
# variable, the wxWidgets_ROOT_DIR environment variable, or the only complete
# toolkit under ${CALQUO_CACHE:-/var/cache/calquo}. FindwxWidgets then runs
# that prefix's wx-config (never the host's /usr/bin/wx-config), so a plain
#   find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
# works unchanged.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CALQUO_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${CALQUO_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CALQUO_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER  ${CALQUO_MINGW_HOST}-windres)

# Locate the toolkit.
if(NOT wxWidgets_ROOT_DIR AND DEFINED ENV{wxWidgets_ROOT_DIR})
  set(wxWidgets_ROOT_DIR "$ENV{wxWidgets_ROOT_DIR}")
endif()
if(NOT wxWidgets_ROOT_DIR)
  if(DEFINED ENV{CALQUO_CACHE})
    set(_calquo_cache "$ENV{CALQUO_CACHE}")
  else()
    set(_calquo_cache /var/cache/calquo)
  endif()
  file(GLOB _calquo_wx_markers "${_calquo_cache}/wx-*-msw-*/.calquo-toolkit-complete")
  list(LENGTH _calquo_wx_markers _calquo_wx_count)
  if(_calquo_wx_count EQUAL 1)
    get_filename_component(wxWidgets_ROOT_DIR "${_calquo_wx_markers}" DIRECTORY)
  endif()
  unset(_calquo_cache)
  unset(_calquo_wx_markers)
  unset(_calquo_wx_count)
endif()
if(wxWidgets_ROOT_DIR)
  set(wxWidgets_ROOT_DIR "${wxWidgets_ROOT_DIR}" CACHE PATH "Prefix of the static wxWidgets/MSW toolkit")
  set(wxWidgets_CONFIG_EXECUTABLE "${wxWidgets_ROOT_DIR}/bin/wx-config"
      CACHE FILEPATH "wx-config of the cross toolkit" FORCE)
endif()
# Let try_compile projects see the same toolkit.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES wxWidgets_ROOT_DIR)

# Target-only search roots: libraries, headers and packages come from the
# mingw-w64 sysroot or the toolkit; programs (windres, wx-config) run on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${CALQUO_MINGW_HOST} ${wxWidgets_ROOT_DIR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Use mingw-w64's own C99-conforming printf family instead of msvcrt's, whose
# fixed-notation output is zero-padded past the 17th significant digit.
set(CMAKE_C_FLAGS_INIT   "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")

# One self-contained .exe: no libgcc, libstdc++ or winpthread DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Lets ctest and add_custom_command run the produced .exe files under wine.
find_program(CALQUO_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(CALQUO_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CALQUO_WINE64}")
endif()
