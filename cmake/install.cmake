# Installation and the Debian package.
#
#   cmake --install build --prefix /usr/local     installs the program and its desktop files
#   cd build && cpack -G DEB                      makes calquo_<version>_amd64.deb, or
#                                                 calquo_<version>_arm64.deb in a build with
#                                                 cmake/aarch64-linux-gnu.cmake
#
# Everything the desktop sees carries the one application id below: the desktop entry, the
# AppStream metainfo, the icon files, and the running program's windows (their Wayland
# application id and X11 WM_CLASS, src/calc.cpp), by which the desktop finds their entry.
include(GNUInstallDirs)

set(CALQUO_APP_ID io.github.calquo.Calquo)
set(CALQUO_MAINTAINER_NAME "Calquo developers")
set(CALQUO_MAINTAINER_EMAIL "developers@calquo.github.io")
set(CALQUO_HOMEPAGE "https://github.com/calquo/calquo")

target_compile_definitions(calquo PRIVATE CALQUO_APP_ID="${CALQUO_APP_ID}")
install(TARGETS calquo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_OBJCOPY)
    # The compilers' notes of their versions (.comment) serve nothing at run time: the
    # installed program goes without them, as the strip of Debian's own packages leaves it.
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/calquo\"
        COMMAND_ERROR_IS_FATAL ANY)")
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(res ${CMAKE_CURRENT_SOURCE_DIR}/res)
    # The desktop entry and the metainfo, each made from its template in res/ with the texts of
    # every catalogue of po/ (translations.cmake), in msgfmt's bulk mode, which reads LINGUAS:
    # the entry's Name[cs] and the like, the metainfo's xml:lang="cs" copies by gettext's
    # rules for AppStream.
    set(desktop_entry ${CMAKE_CURRENT_BINARY_DIR}/package/${CALQUO_APP_ID}.desktop)
    set(metainfo_file ${CMAKE_CURRENT_BINARY_DIR}/package/${CALQUO_APP_ID}.metainfo.xml)
    add_custom_command(
        OUTPUT ${desktop_entry}
        COMMAND ${CALQUO_MSGFMT} --desktop --template=${res}/${CALQUO_APP_ID}.desktop.in
                -d ${CALQUO_PO_DIR} -o ${desktop_entry}
        DEPENDS ${res}/${CALQUO_APP_ID}.desktop.in ${CALQUO_PO_FILES} ${CALQUO_PO_DIR}/LINGUAS
        COMMENT "Translating the desktop entry"
        VERBATIM)
    add_custom_command(
        OUTPUT ${metainfo_file}
        COMMAND ${CALQUO_MSGFMT} --xml --template=${res}/${CALQUO_APP_ID}.metainfo.xml.in
                -d ${CALQUO_PO_DIR} -o ${metainfo_file}
        DEPENDS ${res}/${CALQUO_APP_ID}.metainfo.xml.in ${CALQUO_PO_FILES}
                ${CALQUO_PO_DIR}/LINGUAS
        COMMENT "Translating the metainfo"
        VERBATIM)
    add_custom_target(desktop_files ALL DEPENDS ${desktop_entry} ${metainfo_file})
    install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
            COMPONENT translations)
    install(FILES ${metainfo_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
            COMPONENT translations)
    foreach(size IN LISTS icon_sizes)  # the drawn sizes, listed in CMakeLists.txt
        install(FILES ${res}/icon-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${CALQUO_APP_ID}.png)
    endforeach()
    install(FILES ${res}/calquo.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME ${CALQUO_APP_ID}.svg)

    # The release history is NEWS, whose newest release must be the project's version: the
    # Debian changelog is made from it, and the metainfo's <releases> must be what it gives
    # (scripts/release-notes.sh writes them). The manual page shows the newest release's date.
    set(news ${CMAKE_CURRENT_SOURCE_DIR}/NEWS)
    set(release_notes ${CMAKE_CURRENT_SOURCE_DIR}/scripts/release-notes.sh)
    file(READ ${news} news_text)
    if(NOT news_text MATCHES "\n([0-9][0-9.]*) \\(([0-9-]+)\\)\n")
        message(FATAL_ERROR "NEWS: no release, a line \"VERSION (YYYY-MM-DD)\"")
    elseif(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "NEWS: its newest release is version ${CMAKE_MATCH_1}, not the "
            "project's version ${PROJECT_VERSION}: add a release ${PROJECT_VERSION} at its top")
    endif()
    set(CALQUO_RELEASE_DATE ${CMAKE_MATCH_2})
    execute_process(COMMAND bash ${release_notes} debian ${CALQUO_MAINTAINER_EMAIL}
                    OUTPUT_VARIABLE changelog_text COMMAND_ERROR_IS_FATAL ANY)
    # Written only when it changes, so that a new configure compresses nothing again.
    set(changelog ${CMAKE_CURRENT_BINARY_DIR}/package/changelog)
    if(EXISTS ${changelog})
        file(READ ${changelog} changelog_before)
    endif()
    if(NOT "${changelog_text}" STREQUAL "${changelog_before}")
        file(WRITE ${changelog} "${changelog_text}")
    endif()
    execute_process(COMMAND bash ${release_notes} metainfo
                    OUTPUT_VARIABLE releases COMMAND_ERROR_IS_FATAL ANY)
    file(READ ${res}/${CALQUO_APP_ID}.metainfo.xml.in metainfo)
    string(FIND "${metainfo}" "${releases}" releases_at)
    if(releases_at EQUAL -1)
        message(FATAL_ERROR "res/${CALQUO_APP_ID}.metainfo.xml.in: its <releases> are not "
            "those of NEWS: run scripts/release-notes.sh write")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${news} ${release_notes} ${res}/${CALQUO_APP_ID}.metainfo.xml.in)

    # Compressed documents: -n leaves the name and time out of the gzip header, so the same
    # text compresses to the same bytes.
    find_program(CALQUO_GZIP gzip REQUIRED)
    function(calquo_gzip file)
        add_custom_command(
            OUTPUT ${file}.gz
            COMMAND ${CALQUO_GZIP} -9nkf ${file}
            DEPENDS ${file}
            COMMENT "Compressing ${file}"
            VERBATIM)
    endfunction()

    # A Debian package documents its licence in copyright and its history in changelog.gz.
    set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/calquo)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} RENAME copyright)
    calquo_gzip(${changelog})
    install(FILES ${changelog}.gz DESTINATION ${doc_dir})

    # The manual page.
    set(manpage ${CMAKE_CURRENT_BINARY_DIR}/package/calquo.1)
    configure_file(${res}/calquo.1.in ${manpage} @ONLY)
    calquo_gzip(${manpage})
    install(FILES ${manpage}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    add_custom_target(package_documents ALL DEPENDS ${changelog}.gz ${manpage}.gz)

    if(CALQUO_TESTS)
        # The validators come with desktop-file-utils and appstream; scripts/test.sh installs
        # both. A missing validator makes its test fail, never pass quietly.
        find_program(CALQUO_DESKTOP_FILE_VALIDATE desktop-file-validate)
        find_program(CALQUO_APPSTREAMCLI appstreamcli)
        if(NOT CALQUO_DESKTOP_FILE_VALIDATE)
            set(CALQUO_DESKTOP_FILE_VALIDATE desktop-file-validate)
        endif()
        if(NOT CALQUO_APPSTREAMCLI)
            set(CALQUO_APPSTREAMCLI appstreamcli)
        endif()
        # Both validators fail only on errors (appstreamcli on warnings too); their remarks
        # count here as well: desktop-file-validate's hints and appstreamcli's infos.
        add_test(NAME desktop_entry_valid
                 COMMAND ${CALQUO_DESKTOP_FILE_VALIDATE} ${desktop_entry})
        set_tests_properties(desktop_entry_valid PROPERTIES
            FAIL_REGULAR_EXPRESSION ": (error|warning|hint): ")
        add_test(NAME metainfo_valid
                 COMMAND ${CALQUO_APPSTREAMCLI} validate --no-net --explain
                         ${metainfo_file})
        set_tests_properties(metainfo_valid PROPERTIES
            FAIL_REGULAR_EXPRESSION "(^|\n)[EWI]: ")
    endif()

    set(CPACK_PACKAGE_NAME calquo)
    set(CPACK_PACKAGE_VENDOR "${CALQUO_MAINTAINER_NAME}")
    set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small calculator that works left to right")
    set(CPACK_PACKAGE_DESCRIPTION
        "Calquo is a small desktop calculator. One window holds a display and buttons
for the digits, the four arithmetic operators, power, root, absolute value,
factorial and sign change. It evaluates strictly from left to right, without
operator precedence, computes in extended precision and shows results in fixed
notation. The number keys, the numeric keypad, Backspace and Enter work too.")
    set(CPACK_PACKAGE_HOMEPAGE_URL "${CALQUO_HOMEPAGE}")
    set(CPACK_PACKAGE_CONTACT "${CALQUO_MAINTAINER_NAME} <${CALQUO_MAINTAINER_EMAIL}>")
    set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
    set(CPACK_STRIP_FILES ON)
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # CPack would label a cross-built package with the build machine's architecture.
    if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    endif()
    set(CPACK_DEBIAN_PACKAGE_SECTION math)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

    include(CPack)
endif()
