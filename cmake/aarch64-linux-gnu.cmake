# Toolchain for cross-compiling Calquo to 64-bit Arm Linux (arm64) on Debian amd64, with
# Debian's cross compiler (crossbuild-essential-arm64) against the arm64 toolkit of Debian's
# multiarch packages (libwxgtk3.2-dev:arm64, libgtk-3-dev:arm64), as scripts/build-arm64.sh
# installs them:
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# Programs of the build run under qemu-user (qemu-user-static): the icon decoder at build time,
# the tests under ctest. They find the arm64 loader and libraries where the multiarch packages
# put them, in the system's own folders, so qemu needs no prefix of its own.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CALQUO_CROSS_HOST aarch64-linux-gnu)
set(CMAKE_C_COMPILER   ${CALQUO_CROSS_HOST}-gcc)
set(CMAKE_CXX_COMPILER ${CALQUO_CROSS_HOST}-g++)
# The multiarch folders of the arm64 packages.
set(CMAKE_LIBRARY_ARCHITECTURE ${CALQUO_CROSS_HOST})

# The toolkit's and GTK's flags come from the arm64 packages' own configuration: the arm64
# wx-config (a script) and the cross pkg-config, which reads the arm64 .pc files.
set(wxWidgets_CONFIG_EXECUTABLE /usr/lib/${CALQUO_CROSS_HOST}/wx/config/gtk3-unicode-3.2
    CACHE FILEPATH "wx-config of the arm64 toolkit")
set(PKG_CONFIG_EXECUTABLE ${CALQUO_CROSS_HOST}-pkg-config CACHE FILEPATH "pkg-config for arm64")

# Libraries, headers and packages are the arm64 ones; programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${CALQUO_CROSS_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

find_program(CALQUO_QEMU_AARCH64 qemu-aarch64-static)
if(CALQUO_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CALQUO_QEMU_AARCH64}")
endif()
