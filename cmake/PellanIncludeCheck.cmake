# Build-time check that only the simulation itself, its control channel, the
# tests and the tools that drive the simulation (tabletsim, the benchmarks,
# the fuzz targets) include the simulation's headers (platform/sim/):
# programs reach the operating system through the platform layer's
# interface alone.

set(PELLAN_SIM_USERS "^(platform/sim|simchannel|tests|tools/tabletsim|bench|fuzz)/")

file(GLOB top_dirs RELATIVE "${PROJECT_SOURCE_DIR}" LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/*")
set(checked)
foreach(dir ${top_dirs})
  if(NOT IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${dir}" OR dir MATCHES "^(\\.|build)")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE "${PROJECT_SOURCE_DIR}" CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.h")
  list(FILTER found EXCLUDE REGEX "${PELLAN_SIM_USERS}")
  list(APPEND checked ${found})
endforeach()

set(list_file "${CMAKE_BINARY_DIR}/include_check/files.txt")
string(REPLACE ";" "\n" listing "${checked}")
file(WRITE "${list_file}.new" "${listing}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${list_file}.new" "${list_file}")

set(stamp "${CMAKE_BINARY_DIR}/include_check/sim_headers.stamp")
list(TRANSFORM checked PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE checked_paths)
add_custom_command(OUTPUT "${stamp}"
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DLIST_FILE=${list_file} -DSTAMP=${stamp}
          -P "${PROJECT_SOURCE_DIR}/cmake/CheckSimIncludes.cmake"
  DEPENDS ${checked_paths} "${list_file}" "${PROJECT_SOURCE_DIR}/cmake/CheckSimIncludes.cmake"
  COMMENT "Checking that programs include no simulation header"
  VERBATIM)
add_custom_target(pellan_include_check ALL DEPENDS "${stamp}")
