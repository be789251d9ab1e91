# Hardening of the program, as Debian builds its packages (dpkg-buildflags with hardening=+all:
# stack protector, _FORTIFY_SOURCE=2, format security, -z relro -z now, PIE), with stack clash
# and control-flow protection on top (-fcf-protection on x86, -mbranch-protection=standard on
# arm64). scripts/check-hardening.sh compares every compile command with what dpkg-buildflags
# gives, and the packaged binary with hardening-check.
#
# The sanitizer and fuzzer builds keep their own flags: there it is off unless asked for.
# Windows gets what mingw-w64 supports with its static runtime: the stack protector (libssp,
# linked into the executable) and the format checks; ASLR and NX are the linker's defaults.
if(CALQUO_SANITIZE OR CALQUO_FUZZ)
    set(calquo_hardening_default OFF)
else()
    set(calquo_hardening_default ON)
endif()
option(CALQUO_HARDENING "Build with the hardening flags of Debian's packages"
       ${calquo_hardening_default})

if(CALQUO_HARDENING)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
    # The same option at the link brings in the protector's runtime (libssp on Windows).
    add_link_options(-fstack-protector-strong)
    if(NOT WIN32)
        # Control-flow protection is each architecture's own: on x86 the shadow-stack and
        # indirect-branch marks (endbr64), on arm64 return-address signing and branch targets
        # (paciasp, bti).
        if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
            add_compile_options(-fstack-clash-protection -mbranch-protection=standard)
        else()
            add_compile_options(-fstack-clash-protection -fcf-protection)
        endif()
        # _FORTIFY_SOURCE needs the optimiser; an unoptimised build would only warn about it.
        add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
        add_link_options(LINKER:-z,relro LINKER:-z,now)
        include(CheckPIESupported)
        check_pie_supported(LANGUAGES CXX)
        set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    endif()
endif()
