# Installation and the Debian package.
#
#   cmake --install build --prefix /usr/local     installs the program and its desktop files
#   cd build && cpack -G DEB                      makes calquo_<version>_amd64.deb
#
# Everything the desktop sees carries the one application id below: the desktop entry, the
# AppStream metainfo and the icon files.
include(GNUInstallDirs)

set(CALQUO_APP_ID io.github.calquo.Calquo)
set(CALQUO_MAINTAINER_NAME "Calquo developers")
set(CALQUO_MAINTAINER_EMAIL "developers@calquo.github.io")
set(CALQUO_HOMEPAGE "https://github.com/calquo/calquo")

install(TARGETS calquo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(res ${CMAKE_CURRENT_SOURCE_DIR}/res)
    install(FILES ${res}/${CALQUO_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${res}/${CALQUO_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    foreach(size IN LISTS icon_sizes)  # the drawn sizes, listed in CMakeLists.txt
        install(FILES ${res}/icon-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${CALQUO_APP_ID}.png)
    endforeach()
    install(FILES ${res}/calquo.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME ${CALQUO_APP_ID}.svg)

    # A Debian package documents its licence in copyright and its history in changelog.gz.
    set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/calquo)
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} RENAME copyright)
    set(changelog ${CMAKE_CURRENT_BINARY_DIR}/package/changelog)
    configure_file(${res}/debian-changelog.in ${changelog} @ONLY)
    find_program(CALQUO_GZIP gzip REQUIRED)
    # -n leaves the name and time out of the header, so the same text compresses the same.
    add_custom_command(
        OUTPUT ${changelog}.gz
        COMMAND ${CALQUO_GZIP} -9nkf ${changelog}
        DEPENDS ${changelog}
        COMMENT "Compressing the package changelog"
        VERBATIM)
    add_custom_target(package_changelog ALL DEPENDS ${changelog}.gz)
    install(FILES ${changelog}.gz DESTINATION ${doc_dir})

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
                 COMMAND ${CALQUO_DESKTOP_FILE_VALIDATE} ${res}/${CALQUO_APP_ID}.desktop)
        set_tests_properties(desktop_entry_valid PROPERTIES
            FAIL_REGULAR_EXPRESSION ": (error|warning|hint): ")
        add_test(NAME metainfo_valid
                 COMMAND ${CALQUO_APPSTREAMCLI} validate --no-net --explain
                         ${res}/${CALQUO_APP_ID}.metainfo.xml)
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
    set(CPACK_DEBIAN_PACKAGE_SECTION math)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

    include(CPack)
endif()
