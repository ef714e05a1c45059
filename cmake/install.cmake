# Installing Trellox and packing it for Debian: the man page, the README and
# the example data go beside the program (whose own rule is in src/run), and
# CPack builds a .deb from the same install rules.

install(FILES ${PROJECT_SOURCE_DIR}/man/trellox.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/TRELX.DAT ${PROJECT_SOURCE_DIR}/examples/TRELXEXT.DAT
  DESTINATION ${CMAKE_INSTALL_DATADIR}/trellox/examples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/lists
  DESTINATION ${CMAKE_INSTALL_DATADIR}/trellox/examples)

# The program checks its own file against the checksum stamped into it after
# linking, so the package must carry the file exactly as it was built: it is
# never stripped (do not use "cmake --install --strip" either). The package
# test compares the packed program with the built one byte for byte.
set(CPACK_STRIP_FILES OFF)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trellox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Trellox developers")
set(CPACK_PACKAGE_CONTACT "Trellox developers <trellox@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "Trellox reads the filelists of a bulletin board or download area, takes the\n"
  "first word of each line as a file name and warns about names that match,\n"
  "look like or sound like the known trojans, viruses, droppers and hacked\n"
  "releases of a patterns file. The package holds the program, its manual\n"
  "page and example patterns, extensions and filelists.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

if(TRELLOX_TESTS)
  add_subdirectory(tests/package)
endif()
