# The Windows program's own parts: icon, version resource and manifest in the
# .exe, Qt's plugins linked in (this Qt is static), and the package-win64
# target that makes dist/<name>-<version>-win64.zip and dist/<name>-<version>-setup.exe.
set(TXTMERGE_WINDOWS_DIR "${PROJECT_SOURCE_DIR}/app/resources/windows")
set(TXTMERGE_VERSION_QUAD "${PROJECT_VERSION}.0")
string(REPLACE "." "," TXTMERGE_VERSION_COMMAS "${TXTMERGE_VERSION_QUAD}")
set(TXTMERGE_MANIFEST "${CMAKE_BINARY_DIR}/generated/windows/app.manifest")
configure_file("${TXTMERGE_WINDOWS_DIR}/app.manifest" "${TXTMERGE_MANIFEST}" @ONLY)
configure_file("${TXTMERGE_WINDOWS_DIR}/app.rc.in" "${CMAKE_BINARY_DIR}/generated/windows/app.rc" @ONLY)
target_sources(qoravin-txt-merger PRIVATE "${CMAKE_BINARY_DIR}/generated/windows/app.rc")
set_property(SOURCE "${CMAKE_BINARY_DIR}/generated/windows/app.rc" APPEND PROPERTY
             OBJECT_DEPENDS "${TXTMERGE_MANIFEST};${TXTMERGE_WINDOWS_DIR}/app-icon.ico")

# The console twin, qoravin-txt-merger.com beside the .exe: the same program
# linked for the console subsystem. cmd and PowerShell pick .com before .exe
# for a name typed without its extension, so a typed command waits, writes to
# the console, sets %ERRORLEVEL% and stops on Ctrl+C, while the .exe, started
# from Explorer, never shows a console. A PE file runs whatever its suffix.
target_sources(qoravin-txt-merger-console PRIVATE "${CMAKE_BINARY_DIR}/generated/windows/app.rc")
qt_import_plugins(qoravin-txt-merger-console INCLUDE Qt6::QWindowsVistaStylePlugin)

# The installer's hand on the user's PATH (app/windows/PathEntry.cpp): a
# desktop program without Qt, so that nothing flashes while it runs.
add_executable(qoravin-path-entry WIN32 "${PROJECT_SOURCE_DIR}/app/windows/PathEntry.cpp")
target_link_libraries(qoravin-path-entry PRIVATE txtmerge_options shell32)

# The Windows look (the native style), and Qt's own dialog texts in Chinese,
# Simplified and Traditional: a static Qt has no folder of translations to load
# them from at run time. The Windows Qt brings the Simplified file; the host's
# Qt (Debian's, the same version) has both.
qt_import_plugins(qoravin-txt-merger INCLUDE Qt6::QWindowsVistaStylePlugin)
foreach(lang zh_CN zh_TW)
  find_file(TXTMERGE_QT_${lang}_QM qtbase_${lang}.qm
            PATHS "${WIN64_PREFIX}/translations" "${QT6_INSTALL_PREFIX}/translations"
                  "${QT_HOST_PATH}/share/qt6/translations"
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(TXTMERGE_QT_${lang}_QM)
    get_filename_component(qm_dir "${TXTMERGE_QT_${lang}_QM}" DIRECTORY)
    qt_add_resources(txtmerge_ui qt_translations_${lang} PREFIX /translations BASE "${qm_dir}"
                     FILES "${TXTMERGE_QT_${lang}_QM}")
  else()
    message(WARNING "qtbase_${lang}.qm not found: Qt's own dialogs will speak English there")
  endif()
endforeach()

# Every program: the JPEG banner is decoded with libjpeg-turbo directly, and
# Qt's image plugins would bring a second, clashing libjpeg.
function(txtmerge_static_plugins dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      qt_import_plugins(${target} EXCLUDE_BY_TYPE imageformats)
      if(target MATCHES "^bench_")
        qt_import_plugins(${target} INCLUDE Qt6::QOffscreenIntegrationPlugin) # they run without a window
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    txtmerge_static_plugins("${subdir}")
  endforeach()
endfunction()
txtmerge_static_plugins("${PROJECT_SOURCE_DIR}")

# The licence and the third-party notices go beside the program, in the zip and
# the installer, as Windows reads text: UTF-8 with a byte-order mark, CRLF.
set(windows_docs "${CMAKE_BINARY_DIR}/generated/windows")
string(ASCII 239 187 191 utf8_bom)
foreach(doc LICENSE THIRD-PARTY-NOTICES)
  file(READ "${PROJECT_SOURCE_DIR}/${doc}" text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${windows_docs}/${doc}.txt" "${utf8_bom}${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${doc}")
endforeach()

find_program(TXTMERGE_MAKENSIS makensis)
# The installer's finish page shows our icon, drawn from its SVG here (Debian's
# librsvg2-bin and ImageMagick), on a light band like the window's header.
find_program(TXTMERGE_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(TXTMERGE_IMAGEMAGICK NAMES convert-im6.q16 convert REQUIRED)
set(finish_icon "${CMAKE_BINARY_DIR}/generated/windows/finish-icon.png")
set(finish_bitmap "${CMAKE_BINARY_DIR}/generated/windows/finish.bmp")
add_custom_command(OUTPUT "${finish_bitmap}"
  COMMAND "${TXTMERGE_RSVG_CONVERT}" -w 112 -h 112 -o "${finish_icon}" "${PROJECT_SOURCE_DIR}/app/resources/app-icon.svg"
  COMMAND "${TXTMERGE_IMAGEMAGICK}" -size 164x314 "gradient:#DCE7F7-#FFFFFF" "${finish_icon}" -gravity north
          -geometry +0+72 -composite -type TrueColor "BMP3:${finish_bitmap}"
  DEPENDS "${PROJECT_SOURCE_DIR}/app/resources/app-icon.svg"
  COMMENT "Drawing the installer's finish page picture"
  VERBATIM)
set(TXTMERGE_DIST_DIR "${PROJECT_SOURCE_DIR}/dist" CACHE PATH "Where package-win64 puts the zip and the installer")
set(package_name "qoravin-txt-merger-${PROJECT_VERSION}-win64")
set(stage "${CMAKE_BINARY_DIR}/package/${package_name}")
set(zip "${TXTMERGE_DIST_DIR}/${package_name}.zip")
set(setup "${TXTMERGE_DIST_DIR}/qoravin-txt-merger-${PROJECT_VERSION}-setup.exe")
set(strip "${CMAKE_STRIP}")
# The Chinese conversion's dictionaries, in "opencc" beside the program (and
# beside the program in the build, to run it from there).
txtmerge_copy_opencc_files(qoravin-txt-merger)
add_custom_target(package-win64
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${stage}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${stage}" "${TXTMERGE_DIST_DIR}"
  COMMAND "${strip}" -o "${stage}/qoravin-txt-merger.exe" "$<TARGET_FILE:qoravin-txt-merger>"
  COMMAND "${strip}" -o "${stage}/qoravin-txt-merger.com" "$<TARGET_FILE:qoravin-txt-merger-console>"
  COMMAND ${CMAKE_COMMAND} -E copy "${windows_docs}/LICENSE.txt" "${windows_docs}/THIRD-PARTY-NOTICES.txt" "${stage}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${stage}/opencc"
  COMMAND ${CMAKE_COMMAND} -E copy ${TXTMERGE_OPENCC_PATHS} "${stage}/opencc"
  # The zip's program keeps its settings in this file beside itself (app/AppSettings.h).
  COMMAND ${CMAKE_COMMAND} -E touch "${stage}/portable.ini"
  COMMAND ${CMAKE_COMMAND} -E rm -f "${zip}"
  COMMAND ${CMAKE_COMMAND} -E chdir "${CMAKE_BINARY_DIR}/package"
          ${CMAKE_COMMAND} -E tar cf "${zip}" --format=zip "${package_name}"
  COMMAND "${TXTMERGE_MAKENSIS}" -V2 -INPUTCHARSET UTF8 "-DVERSION=${PROJECT_VERSION}"
          "-DEXE=${stage}/qoravin-txt-merger.exe" "-DCOM=${stage}/qoravin-txt-merger.com"
          "-DPATHENTRY=$<TARGET_FILE:qoravin-path-entry>" "-DICON=${TXTMERGE_WINDOWS_DIR}/app-icon.ico"
          "-DOUTFILE=${setup}" "-DLICENSE=${stage}/LICENSE.txt" "-DNOTICES=${stage}/THIRD-PARTY-NOTICES.txt"
          "-DOPENCC=${stage}/opencc" "-DFINISHBITMAP=${finish_bitmap}"
          "${TXTMERGE_WINDOWS_DIR}/installer.nsi"
  DEPENDS qoravin-txt-merger qoravin-txt-merger-console qoravin-path-entry "${finish_bitmap}"
  COMMENT "Packaging ${zip} and ${setup}"
  VERBATIM)
