# The catalogues of the program's texts in other languages than English, the sources' own. po/
# holds the template made from the sources (calquo.pot, by scripts/update-po.sh), one
# <language>.po for each language and LINGUAS, the list of them. Each catalogue is compiled with
# msgfmt: on Linux installed where gettext's catalogues go (share/locale/<language>/LC_MESSAGES/),
# for Windows compiled into the program as data. The desktop entry and the AppStream metainfo
# are made from the same catalogues (install.cmake).
include(GNUInstallDirs)

set(CALQUO_PO_DIR ${CMAKE_CURRENT_SOURCE_DIR}/po CACHE PATH
    "The folder of the catalogues to build with (LINGUAS and a <language>.po for each)")
set(CALQUO_CATALOGUE calquo)

find_program(CALQUO_MSGFMT msgfmt REQUIRED)
# LINGUAS: languages parted by blanks or lines; "#" starts a comment.
file(STRINGS ${CALQUO_PO_DIR}/LINGUAS linguas)
set(CALQUO_LANGUAGES "")
foreach(line IN LISTS linguas)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX MATCHALL "[^ \t]+" languages "${line}")
    list(APPEND CALQUO_LANGUAGES ${languages})
endforeach()
set(CALQUO_PO_FILES "")
foreach(language IN LISTS CALQUO_LANGUAGES)
    list(APPEND CALQUO_PO_FILES ${CALQUO_PO_DIR}/${language}.po)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CALQUO_PO_DIR}/LINGUAS)

# --check refuses a catalogue whose header or formats are wrong; a fuzzy text is left out, so
# that the program shows the English one rather than a guess.
set(catalogues_dir ${CMAKE_CURRENT_BINARY_DIR}/locale)
set(catalogue_files "")
set(embedded "")
foreach(language IN LISTS CALQUO_LANGUAGES)
    set(folder ${catalogues_dir}/${language}/LC_MESSAGES)
    set(catalogue ${folder}/${CALQUO_CATALOGUE}.mo)
    add_custom_command(
        OUTPUT ${catalogue}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CALQUO_MSGFMT} --check -o ${catalogue} ${CALQUO_PO_DIR}/${language}.po
        DEPENDS ${CALQUO_PO_DIR}/${language}.po
        COMMENT "Compiling the ${language} catalogue"
        VERBATIM)
    list(APPEND catalogue_files ${catalogue})
    list(APPEND embedded "${language}=${catalogue}")
endforeach()

if(WIN32)
    set(catalogues_header ${CMAKE_CURRENT_BINARY_DIR}/generated/catalogues.h)
    add_custom_command(
        OUTPUT ${catalogues_header}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${catalogues_header} "-DCATALOGUES=${embedded}"
                -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_catalogues.cmake
        DEPENDS ${catalogue_files} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_catalogues.cmake
        COMMENT "Building the catalogues into the program"
        VERBATIM)
    target_sources(calc_gui PRIVATE ${catalogues_header})
    target_include_directories(calc_gui PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
else()
    add_custom_target(catalogues ALL DEPENDS ${catalogue_files})
    # Where the program looks for them, from its own folder: the same in every prefix.
    file(RELATIVE_PATH locale_dir_from_program /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LOCALEDIR})
    # The window's sources take them (the gui fuzzer compiles those sources itself).
    set(CALQUO_TRANSLATION_DEFINITIONS CALQUO_CATALOGUE="${CALQUO_CATALOGUE}"
        CALQUO_LOCALE_DIR="${locale_dir_from_program}")
    target_compile_definitions(calc_gui PRIVATE ${CALQUO_TRANSLATION_DEFINITIONS})
    foreach(language IN LISTS CALQUO_LANGUAGES)
        install(FILES ${catalogues_dir}/${language}/LC_MESSAGES/${CALQUO_CATALOGUE}.mo
                DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES
                COMPONENT translations)
    endforeach()
endif()
