# The systemd user units of the nightly fleet backup, as the build folder keeps them:
# - systemd-analyze verify (user mode, a runtime folder of its own) accepts both without a word;
# - the timer runs daily, with a randomised delay, catching up a missed night;
# - the service's command, run as systemd would run it (its $$ turned into $, the environment
#   file's variables set), hands a sites file and a backup folder whose names hold blanks to
#   kv450ctl intact, and leaves -o out when no backup folder is set.
#   cmake -DUNIT_DIR=... -DWORK_DIR=... -DANALYZE=... -P UserUnits.cmake
cmake_minimum_required(VERSION 3.22)

set(service ${UNIT_DIR}/kv450-fleet-backup.service)
set(timer ${UNIT_DIR}/kv450-fleet-backup.timer)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY "${WORK_DIR}/run" "${WORK_DIR}/my stations")
file(CHMOD ${WORK_DIR}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

if(ANALYZE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${WORK_DIR}/run
                          ${ANALYZE} --user --man=no verify ${service} ${timer}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(out MATCHES "Failed to initialize manager|Failed to lookup RuntimeDirectory")
    message(STATUS "systemd-analyze cannot run in user mode here, not verified: ${out}")
  elseif(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "systemd-analyze verify (${rc}):\n${out}")
  endif()
else()
  message(STATUS "systemd-analyze not found (systemd; scripts/setup.sh installs it): not verified")
endif()

file(READ ${timer} timer_text)
foreach(line "OnCalendar=daily" "RandomizedDelaySec=" "Persistent=true" "WantedBy=timers.target")
  string(FIND "${timer_text}" "\n${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the timer lacks ${line}")
  endif()
endforeach()
file(READ ${service} service_text)
foreach(line "EnvironmentFile=%h/.config/kv450config/fleet.env" "Type=oneshot")
  string(FIND "${service_text}" "\n${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the service lacks ${line}")
  endif()
endforeach()

# The command: ExecStart=/bin/sh -c '...'
if(NOT service_text MATCHES "\nExecStart=/bin/sh -c '([^\n]*)'\n")
  message(FATAL_ERROR "the service's ExecStart is not /bin/sh -c '...'")
endif()
string(REPLACE "$$" "$" command "${CMAKE_MATCH_1}")

set(sites "${WORK_DIR}/my stations/sites.json")
file(WRITE "${sites}" "{\"stations\": [{\"name\": \"Nobody\", \"port\": \"tcp://127.0.0.1:1\"}]}\n")
set(backups "${WORK_DIR}/my stations/back ups")
foreach(with_folder TRUE FALSE)
  set(env KV450_SITES=${sites} KV450_ARCHIVE=${WORK_DIR}/archive.sqlite)
  if(with_folder)
    list(APPEND env "KV450_BACKUP_DIR=${backups}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=KV450_BACKUP_DIR ${env} /bin/sh -c "${command}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # The one station cannot be reached: exit 1 with its line; no usage error.
  if(NOT rc EQUAL 1 OR NOT out MATCHES "Nobody\tfailed")
    message(FATAL_ERROR "the service's command (backup folder: ${with_folder}) ended ${rc}:\n"
                        "${out}\n${err}")
  endif()
  if(with_folder AND NOT IS_DIRECTORY "${backups}")
    message(FATAL_ERROR "the backup folder \"${backups}\" was not created")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
