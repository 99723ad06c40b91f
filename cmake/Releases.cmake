# The releases, read from CHANGELOG.md: its headings "## [x.y.z] - YYYY-MM-DD",
# newest first, give the AppStream release list, the manual page's date and the
# Debian changelog, so the version is written in one place (project()) and
# checked against the one the changelog announces.
#
# Included by the root CMakeLists.txt, which calls txtmerge_release_files().
# Also runs on its own, so the tests can feed it other changelogs:
#   cmake -DCHANGELOG=file.md -DVERSION=x.y.z [-DOUT_DIR=dir] -P cmake/Releases.cmake
# writes releases.xml and changelog.Debian into OUT_DIR.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.21) # the project's policies, which a script does not inherit
endif()

# Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
function(_txtmerge_days_from_civil out year month day)
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR yoe "${year} - ${era} * 400")
  math(EXPR mp "(${month} + 9) % 12")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# "YYYY-MM-DD" as RFC 5322 wants it in a Debian changelog: "Tue, 15 Dec 2026 00:00:00 +0000".
function(_txtmerge_rfc5322_date out date)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _ "${date}")
  set(year "${CMAKE_MATCH_1}")
  set(month "${CMAKE_MATCH_2}")
  set(day "${CMAKE_MATCH_3}")
  # The day is printed without its leading zero, and math(EXPR) wants none.
  string(REGEX REPLACE "^0" "" month "${month}")
  string(REGEX REPLACE "^0" "" day "${day}")
  if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
    message(FATAL_ERROR "${date} is not a date")
  endif()
  _txtmerge_days_from_civil(days ${year} ${month} ${day})
  math(EXPR weekday "(${days} % 7 + 10) % 7") # 1970-01-01 was a Thursday
  list(GET _txtmerge_weekdays ${weekday} weekday_name)
  math(EXPR month_index "${month} - 1")
  list(GET _txtmerge_months ${month_index} month_name)
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
set(_txtmerge_weekdays Mon Tue Wed Thu Fri Sat Sun)
set(_txtmerge_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# A release's notes as a Debian changelog entry's body: Markdown bullets
# become "*" items, wrapped lines keep their place under them, the group
# headings ("### Added") go, as Debian entries have none.
function(_txtmerge_debian_notes out notes release)
  string(REGEX REPLACE "\n### [^\n]*" "" notes "\n${notes}")
  string(REGEX REPLACE "\n\n+" "\n" notes "${notes}")
  string(REGEX REPLACE "\n  " "\n    " notes "${notes}")
  string(REGEX REPLACE "\n[-*] " "\n  * " notes "${notes}")
  string(REGEX REPLACE "\n([^ \n])" "\n  \\1" notes "${notes}")
  string(STRIP "${notes}" notes)
  if(notes STREQUAL "")
    set(notes "* Release ${release}.")
  endif()
  set(${out} "  ${notes}" PARENT_SCOPE)
endfunction()

# Reads CHANGELOG and checks it against VERSION (the project's). Sets, in the
# caller's scope: TXTMERGE_RELEASE_DATE (the newest release's date),
# TXTMERGE_RELEASES_XML (the <release> elements, newest first) and
# TXTMERGE_DEBIAN_CHANGELOG (the text of a Debian changelog for PACKAGE,
# signed by MAINTAINER).
function(txtmerge_read_releases changelog version package maintainer)
  file(READ "${changelog}" text)
  string(REPLACE "\r\n" "\n" text "\n${text}")
  # "## [" opens a version's section; the text up to the next "## " is its notes.
  set(rest "${text}")
  set(xml "")
  set(debian "")
  set(newest "")
  set(previous "")
  while(TRUE)
    string(FIND "${rest}" "\n## " start)
    if(start EQUAL -1)
      break()
    endif()
    math(EXPR start "${start} + 1")
    string(SUBSTRING "${rest}" ${start} -1 rest)
    string(FIND "${rest}" "\n" eol)
    if(eol EQUAL -1)
      set(heading "${rest}")
      set(rest "")
    else()
      string(SUBSTRING "${rest}" 0 ${eol} heading)
      string(SUBSTRING "${rest}" ${eol} -1 rest)
    endif()
    string(FIND "${rest}" "\n## " next)
    string(SUBSTRING "${rest}" 0 ${next} notes)

    if(heading MATCHES "^## \\[Unreleased\\]")
      if(NOT newest STREQUAL "")
        message(FATAL_ERROR "${changelog}: [Unreleased] must come before the releases")
      endif()
      continue()
    endif()
    if(NOT heading MATCHES "^## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\] - ([0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9])$")
      message(FATAL_ERROR
        "${changelog}: a version heading must read \"## [x.y.z] - YYYY-MM-DD\"; got \"${heading}\"")
    endif()
    set(release "${CMAKE_MATCH_1}")
    set(date "${CMAKE_MATCH_2}")
    if(NOT previous STREQUAL "" AND NOT release VERSION_LESS previous)
      message(FATAL_ERROR "${changelog}: the versions must go from newest to oldest, and ${release} comes after ${previous}")
    endif()
    if(newest STREQUAL "")
      set(newest "${release}")
      set(newest_date "${date}")
    endif()
    set(previous "${release}")

    string(APPEND xml "    <release version=\"${release}\" date=\"${date}\"/>\n")
    _txtmerge_rfc5322_date(stamp "${date}")
    _txtmerge_debian_notes(body "${notes}" "${release}")
    string(APPEND debian "${package} (${release}) unstable; urgency=medium\n\n${body}\n\n -- ${maintainer}  ${stamp}\n\n")
  endwhile()

  if(newest STREQUAL "")
    message(FATAL_ERROR "${changelog} has no release heading \"## [x.y.z] - YYYY-MM-DD\"")
  endif()
  if(NOT newest STREQUAL version)
    message(FATAL_ERROR
      "${changelog}: the newest release is ${newest}, but the project's version is ${version}. "
      "Add a heading \"## [${version}] - YYYY-MM-DD\" for it, or set project(... VERSION ${newest}).")
  endif()
  string(STRIP "${debian}" debian)
  set(TXTMERGE_RELEASE_DATE "${newest_date}" PARENT_SCOPE)
  set(TXTMERGE_RELEASES_XML "${xml}" PARENT_SCOPE)
  set(TXTMERGE_DEBIAN_CHANGELOG "${debian}\n" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  txtmerge_read_releases("${CHANGELOG}" "${VERSION}" qoravin-txt-merger "Qoravin <packages@example.com>")
  if(OUT_DIR)
    file(WRITE "${OUT_DIR}/releases.xml" "${TXTMERGE_RELEASES_XML}")
    file(WRITE "${OUT_DIR}/changelog.Debian" "${TXTMERGE_DEBIAN_CHANGELOG}")
  endif()
endif()

# The files that carry the version besides the program: the metainfo and the
# manual page (gzipped as Debian has them), and the Debian changelog, in
# generated/. CHANGELOG.md is read again whenever it changes.
function(txtmerge_release_files)
  set(TXTMERGE_MAINTAINER "Qoravin <packages@example.com>" CACHE STRING
      "Who signs the Debian changelog and maintains the Debian package (Name <address>)")
  set(changelog "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${changelog}")
  txtmerge_read_releases("${changelog}" "${PROJECT_VERSION}" qoravin-txt-merger "${TXTMERGE_MAINTAINER}")
  set(out "${CMAKE_BINARY_DIR}/generated/release")
  configure_file("${PROJECT_SOURCE_DIR}/app/resources/com.example.QoravinTxtMerger.metainfo.xml.in"
                 "${out}/com.example.QoravinTxtMerger.metainfo.xml" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/app/qoravin-txt-merger.1.in" "${out}/qoravin-txt-merger.1" @ONLY)
  file(CONFIGURE OUTPUT "${out}/changelog.Debian" CONTENT "${TXTMERGE_DEBIAN_CHANGELOG}")
  set(TXTMERGE_METAINFO "${out}/com.example.QoravinTxtMerger.metainfo.xml" PARENT_SCOPE)
  set(TXTMERGE_MANPAGE_GZ "${out}/qoravin-txt-merger.1.gz" PARENT_SCOPE)
  set(TXTMERGE_DEBIAN_CHANGELOG_GZ "${out}/changelog.gz" PARENT_SCOPE)
  if(WIN32)
    return()
  endif()
  # -n: no name or time stamp inside, so the same sources give the same package.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  add_custom_command(OUTPUT "${out}/qoravin-txt-merger.1.gz"
    COMMAND "${GZIP_PROGRAM}" -9nf -k "${out}/qoravin-txt-merger.1"
    DEPENDS "${out}/qoravin-txt-merger.1" VERBATIM)
  add_custom_command(OUTPUT "${out}/changelog.gz"
    COMMAND "${GZIP_PROGRAM}" -9nc "${out}/changelog.Debian" > "${out}/changelog.gz"
    DEPENDS "${out}/changelog.Debian")
  add_custom_target(release_files ALL DEPENDS "${out}/qoravin-txt-merger.1.gz" "${out}/changelog.gz")
endfunction()
