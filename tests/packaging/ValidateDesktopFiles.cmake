# The desktop file, the AppStream metadata and the manual pages pass their validators
# (those that are installed; a missing one is reported and skipped) and carry the version.
#   cmake -DPACKAGING_DIR=... -DMAN_DIR=... -DVERSION=... -DDESKTOP_FILE_VALIDATE=...
#         -DAPPSTREAMCLI=... -DGROFF=... -P ValidateDesktopFiles.cmake
cmake_minimum_required(VERSION 3.22)

set(app_id org.kv450.kv450config)

# A validator passes when it exits 0 and says nothing beyond its success line (quiet_pattern,
# empty for a validator that says nothing at all).
function(validate tool quiet_pattern)
  if(NOT tool OR NOT EXISTS "${tool}")
    message(STATUS "not installed, skipped: ${ARGN}")
    return()
  endif()
  execute_process(COMMAND ${tool} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE out)
  set(rest "${out}")
  if(NOT quiet_pattern STREQUAL "")
    string(REGEX REPLACE "${quiet_pattern}" "" rest "${rest}")
  endif()
  string(STRIP "${rest}" rest)
  if(NOT rc EQUAL 0 OR NOT rest STREQUAL "")
    message(FATAL_ERROR "${tool} ${ARGN} (exit ${rc}):\n${out}")
  endif()
endfunction()

validate("${DESKTOP_FILE_VALIDATE}" "" ${PACKAGING_DIR}/${app_id}.desktop)
validate("${APPSTREAMCLI}" "[^\n]*Validation was successful\\.[^\n]*"
         validate --no-net --pedantic ${PACKAGING_DIR}/${app_id}.metainfo.xml)
foreach(page kv450config kv450ctl kv450sim)
  set(file ${MAN_DIR}/${page}.1)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing (build the project first)")
  endif()
  validate("${GROFF}" "" -man -Tutf8 -ww -z ${file})
  file(STRINGS ${file} title REGEX "^\\.TH ")
  if(NOT title MATCHES "kv450config ${VERSION}\"")
    message(FATAL_ERROR "${file}: the title line does not carry version ${VERSION}: ${title}")
  endif()
endforeach()

# The newest release of the metadata is this version.
file(READ ${PACKAGING_DIR}/${app_id}.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<releases>[ \n]*<release version=\"${VERSION}\"")
  message(FATAL_ERROR "${app_id}.metainfo.xml: the first release is not ${VERSION}")
endif()
