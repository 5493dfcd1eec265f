# Third-party libraries of the core, gathered in one interface target.
add_library(lattica_deps INTERFACE)

# Pictures: libpng, zlib and libjpeg-turbo through pkg-config; giflib has no .pc file on Debian.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
if(NOT TARGET Gif::Gif)
  find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)
  find_library(GIF_LIBRARY NAMES gif REQUIRED)
  add_library(Gif::Gif UNKNOWN IMPORTED)
  set_target_properties(Gif::Gif PROPERTIES IMPORTED_LOCATION ${GIF_LIBRARY}
                                            INTERFACE_INCLUDE_DIRECTORIES ${GIF_INCLUDE_DIR})
endif()
target_link_libraries(lattica_deps INTERFACE PkgConfig::PNG PkgConfig::ZLIB PkgConfig::JPEG Gif::Gif)

# Compound (site) files: written with libgsf's OLE2 writer; glib stays inside the storage layer's .cpp files.
pkg_check_modules(GSF REQUIRED IMPORTED_TARGET libgsf-1)
target_link_libraries(lattica_deps INTERFACE PkgConfig::GSF)

# Scanning: SANE, behind the scanner interface.
pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
target_link_libraries(lattica_deps INTERFACE PkgConfig::SANE)

# Spelling: Hunspell with an English dictionary.
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
target_link_libraries(lattica_deps INTERFACE PkgConfig::HUNSPELL)
# Browser bookmark import: Firefox keeps its bookmarks in an SQLite database.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
target_link_libraries(lattica_deps INTERFACE PkgConfig::SQLITE3)
