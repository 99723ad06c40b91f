# Checks the footer-link settings and derives TXTMERGE_HOME_URL_SHOWN.
# Included by app/CMakeLists.txt; also runs on its own (cmake -D... -P), so the
# tests can feed it bad values. The values end up in a URL handed to the
# desktop and in a C++ string literal: only plain, known-safe forms pass.

# An http(s) address: host, optional port, optional path of unreserved
# characters and percent escapes. No query, fragment, quotes, spaces or backslashes.
set(_url_regex "^https?://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?(/([A-Za-z0-9._~/-]|%[0-9A-Fa-f][0-9A-Fa-f])*)?$")
if(NOT TXTMERGE_HOME_URL MATCHES "${_url_regex}")
  message(FATAL_ERROR
    "TXTMERGE_HOME_URL must be an http:// or https:// address of the form "
    "http://host[:port][/path], with letters, digits and . - _ ~ / or %XX escapes in the path; "
    "got '${TXTMERGE_HOME_URL}'")
endif()
if(NOT TXTMERGE_CONTACT_NUMBER MATCHES "^[0-9]+$")
  message(FATAL_ERROR "TXTMERGE_CONTACT_NUMBER must be digits only; got '${TXTMERGE_CONTACT_NUMBER}'")
endif()
if(NOT TXTMERGE_CHAT_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?$")
  message(FATAL_ERROR
    "TXTMERGE_CHAT_HOST must be a host name, optionally with :port (letters, digits, . and -); "
    "got '${TXTMERGE_CHAT_HOST}'")
endif()

# The footer shows the address without a trailing slash; the click adds one.
string(REGEX REPLACE "/+$" "" TXTMERGE_HOME_URL_SHOWN "${TXTMERGE_HOME_URL}")
if(PRINT_SHOWN)
  message("shown: ${TXTMERGE_HOME_URL_SHOWN}")
endif()
