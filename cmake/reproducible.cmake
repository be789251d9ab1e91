# Keeps the folders a build ran in out of what it makes: __FILE__ in the toolkit's assertions
# and the debug information name the sources relative to the source and build folders. With
# SOURCE_DATE_EPOCH set (scripts/release.sh takes it from the last commit) the same commit then
# builds the same bytes wherever and whenever it is built. The build folder comes last: when it
# lies inside the source folder, its longer prefix is the one that applies.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
if(WIN32)
    # The linker would write the time of the link into the PE header; 0 stands for no time.
    add_link_options(LINKER:--no-insert-timestamp)
endif()
if(wxWidgets_ROOT_DIR)
    # The cross toolkit's headers, from whichever folder its cache holds it in.
    add_compile_options(-ffile-prefix-map=${wxWidgets_ROOT_DIR}=wx)
endif()
