# What every Linux install carries besides the program: the licence as a Debian
# copyright file, the changelog and the third-party notices, in
# share/doc/qoravin-txt-merger/. And the Debian package of all of it:
#   cmake --preset deb && cmake --build --preset deb && (cd build-deb && cpack)
# (scripts/package-deb.sh does that and checks the result).
include(GNUInstallDirs)
set(TXTMERGE_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/qoravin-txt-merger")

# The copyright file holds LICENSE itself: its copyright line and its text, in
# the machine-readable format (a "." stands for an empty line).
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]+)\n" _ "${license}")
set(TXTMERGE_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${license}" "Permission is hereby granted" start)
string(SUBSTRING "${license}" ${start} -1 license)
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
set(TXTMERGE_LICENSE_TEXT " ${license}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian-copyright.in"
               "${CMAKE_BINARY_DIR}/generated/release/copyright" @ONLY)

# Compressed as Debian compresses documentation (all but the copyright file).
set(notices_gz "${CMAKE_BINARY_DIR}/generated/release/THIRD-PARTY-NOTICES.gz")
add_custom_command(OUTPUT "${notices_gz}"
  COMMAND "${GZIP_PROGRAM}" -9nc "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES" > "${notices_gz}"
  DEPENDS "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES")
add_custom_target(notices ALL DEPENDS "${notices_gz}")
install(FILES "${CMAKE_BINARY_DIR}/generated/release/copyright" "${TXTMERGE_DEBIAN_CHANGELOG_GZ}" "${notices_gz}"
        DESTINATION "${TXTMERGE_DOC_DIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qoravin-txt-merger)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${TXTMERGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "join plain-text files into one, in the order you choose")
set(CPACK_PACKAGE_DESCRIPTION [[
QoravinTxt合并器 keeps an ordered list of text files, added by the open
dialog, by drag and drop or a whole folder, and joins them into one file,
byte for byte, in list order. The files can also be converted to UTF-8,
separated by line breaks and headed by their names. Its window speaks
Simplified Chinese; the same merge runs from the command line without one.]])
set(CPACK_OUTPUT_FILE_PREFIX "${PROJECT_SOURCE_DIR}/dist")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TXTMERGE_HOME_URL}")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries from the binary (dpkg-shlibdeps); the window's texts need a CJK
# font, and the one it is laid out for is Noto Sans CJK SC.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
include(CPack)
