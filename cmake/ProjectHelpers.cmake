# add_txtmerge_test(NAME SOURCES... [LIBS ...] [X11])
# One place that registers a QtTest and fixes its environment: no display,
# a pinned locale, so results do not depend on the machine running them.
# X11: the suite needs what only a desktop platform offers (the desktop's URL
# opener); it runs on its own virtual X display (Xvfb) instead of offscreen.
function(add_txtmerge_test name)
  cmake_parse_arguments(ARG "X11" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test txtmerge_options ${ARG_LIBS})
  set(platform offscreen)
  set(locale en_US.UTF-8)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    # Wine names files in the host's locale: one that is always there and holds
    # every character (Chinese file names); the Windows side sees US English.
    set(locale C.UTF-8)
    # Built for Windows on Linux: the suite runs under Wine, on Qt's offscreen
    # platform, linked in as this Qt is static.
    qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    add_test(NAME ${name}
             COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/wine-test.sh ${TXTMERGE_WINEPREFIX}
                     $<TARGET_FILE:${name}>)
  elseif(ARG_X11)
    find_program(XVFB_RUN xvfb-run REQUIRED)
    set(platform xcb)
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24 -dpi 96" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};LANG=${locale};LC_ALL=${locale};LANGUAGE=en_US"
    TIMEOUT 300)
endfunction()

if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(TXTMERGE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
      "Wine prefix the Windows tests run in (created on first use)")
endif()
