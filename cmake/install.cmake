# What `cmake --install` puts where, and the packages CPack makes of it: a .deb of the Linux
# tools with the decryptor, man pages and completions; a .zip of the Windows tools.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME sdf-tools)
set(CPACK_PACKAGE_VENDOR "SDF project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Make and read self-decrypting files for Windows")
set(CPACK_PACKAGE_CONTACT "SDF project <sdf@example.org>")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)

if(SDF_PLATFORM STREQUAL win32)
  # One folder a Windows user unpacks: the two programs and the README.
  install(TARGETS sdfpack sdfx RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  install(TARGETS sdfpack sdfx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # sdfpack looks for the decryptor at ../share/sdf beside its own folder.
  install(CODE "
    if(NOT EXISTS \"${SDF_DECRYPTOR}\")
      message(FATAL_ERROR \"no decryptor at ${SDF_DECRYPTOR}: build the windows preset first, \"
                          \"or name one with -DSDF_DECRYPTOR=...\")
    endif()")
  install(FILES ${SDF_DECRYPTOR} DESTINATION ${CMAKE_INSTALL_DATADIR}/sdf)
  # Made by the build from the option tables (tools/docs).
  install(FILES ${CMAKE_BINARY_DIR}/docs/sdfpack.1 ${CMAKE_BINARY_DIR}/docs/sdfx.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  foreach(tool sdfpack sdfx)
    install(FILES ${CMAKE_BINARY_DIR}/docs/${tool}.bash
      DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${tool})
  endforeach()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libssl3, zlib1g")
endif()

include(CPack)
