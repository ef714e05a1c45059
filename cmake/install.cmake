# Installing Trellox and packing it for Debian: the programs stripped, the
# manual pages and the changelog compressed, the copyright file, the README
# and the example data, and CPack builds a .deb from the same install rules.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Installs a program stripped, as Debian ships programs. A program that
# checks its own file (STAMPED) carries a checksum of the file as it was
# linked, which the strip makes wrong: it is stamped again once stripped, so
# what is installed is the stripped file with its own checksum. The built
# program in the build tree keeps its symbols for the debugger.
function(trellox_install_program target)
  cmake_parse_arguments(arg "STAMPED" "" "" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "no strip program: install binutils")
  endif()
  if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(dir "\$ENV{DESTDIR}${CMAKE_INSTALL_BINDIR}")
  else()
    set(dir "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
  endif()
  set(file "${dir}/$<TARGET_FILE_NAME:${target}>")
  # One execute_process each: the commands of one run at the same time, as
  # a pipeline, and the stamp must read the file the strip has finished.
  install(CODE "
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    \"${file}\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"stripping ${file} failed: \${failed}\")
    endif()")
  if(arg_STAMPED)
    install(CODE "
      execute_process(COMMAND \"$<TARGET_FILE:trellox-stamp>\" \"${file}\" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"stamping ${file} failed: \${failed}\")
      endif()")
  endif()
endfunction()

trellox_install_program(trellox STAMPED)
trellox_install_program(trellox-check)

# Every manual page of man/, compressed as Debian's policy wants them.
find_program(TRELLOX_GZIP gzip REQUIRED)
function(trellox_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "\"$1\" -9n -c \"$2\" >\"$3\"" sh ${TRELLOX_GZIP} ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

file(GLOB manpages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-8])
set(compressed)
foreach(page ${manpages})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\." "" section ${name})
  trellox_gzip(${page} ${PROJECT_BINARY_DIR}/man/${name}.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  list(APPEND compressed ${PROJECT_BINARY_DIR}/man/${name}.gz)
endforeach()
trellox_gzip(${PROJECT_SOURCE_DIR}/cmake/deb/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(docs ALL DEPENDS ${compressed} ${PROJECT_BINARY_DIR}/changelog.gz)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/deb/copyright
        ${PROJECT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/TRELX.DAT ${PROJECT_SOURCE_DIR}/examples/TRELXEXT.DAT
  DESTINATION ${CMAKE_INSTALL_DATADIR}/trellox/examples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/lists
  DESTINATION ${CMAKE_INSTALL_DATADIR}/trellox/examples)

# The install rules strip and stamp the programs themselves; CPack must not
# strip them again after the stamp.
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
  "releases of a patterns file. The package holds the program, trellox-check\n"
  "(a checker of patterns files), their manual pages and example patterns,\n"
  "extensions and filelists.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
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
