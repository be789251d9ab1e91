# Keeps the folders a build ran in out of what it makes: __FILE__ in the toolkit's assertions
# and the debug information name the sources relative to the source and build folders. With
# SOURCE_DATE_EPOCH set (scripts/release.sh takes it from the last commit) the same commit then
# builds the same bytes wherever and whenever it is built. The build folder comes last: when it
# lies inside the source folder, its longer prefix is the one that applies.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
# Directories made by the install, and so in the package, get the same mode whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
