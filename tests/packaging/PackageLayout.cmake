# Installs the build into a scratch root under /usr and packs it with `cpack -G DEB`; the
# package must hold exactly the installed files, the installed files must include the
# expected layout, and the package must list its dependencies.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DLANGUAGE_DIR=... -P PackageLayout.cmake
cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# What `cmake --install` lays out.
set(root ${WORK_DIR}/root)
run(${CMAKE_COMMAND} -E env DESTDIR=${root} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
list(SORT installed)

set(expected
    usr/bin/kv450config usr/bin/kv450ctl usr/bin/kv450sim
    usr/share/applications/org.kv450.kv450config.desktop
    usr/share/metainfo/org.kv450.kv450config.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/kv450config.svg
    usr/share/man/man1/kv450config.1.gz usr/share/man/man1/kv450ctl.1.gz
    usr/share/man/man1/kv450sim.1.gz
    usr/share/kv450config/VQConfig_KV450.pdf usr/share/kv450config/VQConfig_KV450.DEU.pdf
    usr/lib/systemd/user/kv450-fleet-backup.service usr/lib/systemd/user/kv450-fleet-backup.timer)
foreach(size 16 32 48 64 128 256)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/kv450config.png)
endforeach()
file(GLOB languages RELATIVE ${LANGUAGE_DIR} ${LANGUAGE_DIR}/Language.*)
if(NOT languages)
  message(FATAL_ERROR "no language files in ${LANGUAGE_DIR}")
endif()
foreach(name IN LISTS languages)
  list(APPEND expected usr/share/kv450config/${name})
endforeach()
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
if(missing)
  string(REPLACE ";" "\n  " text "${missing}")
  message(FATAL_ERROR "cmake --install did not lay out:\n  ${text}")
endif()

# The installed service runs the installed kv450ctl.
file(READ ${root}/usr/lib/systemd/user/kv450-fleet-backup.service unit)
if(NOT unit MATCHES "exec \"/usr/bin/kv450ctl\" fleet backup")
  message(FATAL_ERROR "the installed kv450-fleet-backup.service does not run /usr/bin/kv450ctl:\n${unit}")
endif()

# The package, built from the same build folder.
run(cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/cpack)
file(GLOB debs ${WORK_DIR}/cpack/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${WORK_DIR}/cpack, found: ${debs}")
endif()

run(dpkg-deb -c ${debs})
string(REPLACE "\n" ";" lines "${run_output}")
set(packed)
foreach(line IN LISTS lines)
  # "-rwxr-xr-x root/root 123 2026-12-13 16:00 ./usr/bin/kv450ctl"; directories start with d.
  if(line MATCHES "^[^d].* \\./(.+)$")
    string(REGEX REPLACE " -> .*$" "" path "${CMAKE_MATCH_1}")
    list(APPEND packed ${path})
  endif()
endforeach()
list(SORT packed)
if(NOT packed STREQUAL installed)
  set(only_packed ${packed})
  list(REMOVE_ITEM only_packed ${installed})
  set(only_installed ${installed})
  list(REMOVE_ITEM only_installed ${packed})
  message(FATAL_ERROR "the package differs from the install layout\n"
                      "only in the package: ${only_packed}\n"
                      "only installed: ${only_installed}")
endif()

# Its control data: the libraries dpkg-shlibdeps found plus Qt's translations.
run(dpkg-deb -f ${debs} Package Version Section Depends)
foreach(needed "Package: kv450config" "Section: electronics" "libqt6widgets6"
               "libqt6core6" "libc6" "qt6-translations-l10n")
  string(FIND "${run_output}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package's control data lacks \"${needed}\":\n${run_output}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "package ${debs}: ${count} file(s) as installed")
