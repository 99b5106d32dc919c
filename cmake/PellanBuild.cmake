# Build rules shared by every target of the tree.

set(PELLAN_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# GCC leaves float-cast-overflow out of "undefined": a real converted to an
# integer it does not fit is named here so that such conversions stop a test.
if(PELLAN_SANITIZE)
  set(PELLAN_SANITIZERS address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=${PELLAN_SANITIZERS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=${PELLAN_SANITIZERS})
endif()

# lld links the large test programs many times faster than the default
# linker, so a change to a library relinks them cheaply.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" PELLAN_HAVE_LLD)
if(PELLAN_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

find_program(PELLAN_CCACHE ccache)
if(PELLAN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PELLAN_CCACHE})
endif()

# Headers that almost every file includes, compiled once: the first library
# built with pellan_glob_library compiles them and the other libraries reuse
# its copy (every target is built with the same flags); the tests have one
# of their own, with GoogleTest.
set(PELLAN_PCH_HEADERS
  <QtCore/QString> <QtCore/QByteArray> <QtCore/QVector> <QtCore/QMap> <QtCore/QList>
  <QtCore/QObject> <QtCore/QFile> <QtCore/QDir> <QtCore/QMutex> <QtCore/QThread>
  <json/json.h> <string> <vector> <map> <memory> <functional>)

# Reruns a target's moc step when its globbed source list changes (the moc
# step itself only tracks the files it has already seen): a changed list
# removes the step's time stamp, so the next build runs it again.
function(pellan_autogen_tracks_sources target)
  string(REPLACE ";" "\n" listing "${ARGN}")
  set(stamp "${CMAKE_BINARY_DIR}/autogen_sources/${target}.txt")
  set(previous "")
  if(EXISTS "${stamp}")
    file(READ "${stamp}" previous)
  endif()
  if(NOT previous STREQUAL "${listing}\n")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${stamp}" "${listing}\n")
  endif()
endfunction()

# Gives `target` the tree's precompiled header: the first target asked
# compiles it, later ones reuse that one.
function(pellan_use_shared_pch target)
  get_property(owner GLOBAL PROPERTY PELLAN_PCH_OWNER)
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${PELLAN_PCH_HEADERS})
    set_property(GLOBAL PROPERTY PELLAN_PCH_OWNER ${target})
  endif()
endfunction()

# Collects every .cpp/.h below the given folders (relative to the source root)
# into a static library; folders without sources yield an interface target.
#   pellan_glob_library(name DIRS dir... [EXCLUDE regex...] [LINK target...])
function(pellan_glob_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINK" ${ARGN})
  set(srcs)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND srcs ${found})
  endforeach()
  foreach(regex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${regex}")
  endforeach()
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    target_compile_options(${name} PRIVATE ${PELLAN_WARNINGS})
    pellan_use_shared_pch(${name})
    pellan_autogen_tracks_sources(${name} ${srcs})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

# The configuration application's bundle in the build tree. Its resource
# folder holds the archives and the driver's bundle.
set(PELLAN_APP_BUNDLE "${CMAKE_BINARY_DIR}/PellanTablet.app")
set(PELLAN_BUNDLE_RESOURCES "${PELLAN_APP_BUNDLE}/Contents/Resources")
set(PELLAN_DRIVER_BUNDLE "${PELLAN_BUNDLE_RESOURCES}/PellanDriver.app")

# Places an executable into a macOS-style bundle folder of the build tree:
#   pellan_bundle_executable(target "PellanTablet.app")
#   pellan_bundle_executable(target "PellanTablet.app/Contents/Resources/PellanDriver.app")
# puts it at <bundle>/Contents/MacOS/<bundle name without ".app">, whatever the
# target is called, and creates <bundle>/Contents/Resources. A relative bundle
# path starts at the top of the build tree, from whichever folder this is called.
function(pellan_bundle_executable target bundle_dir)
  if(NOT IS_ABSOLUTE "${bundle_dir}")
    set(bundle_dir "${CMAKE_BINARY_DIR}/${bundle_dir}")
  endif()
  get_filename_component(bundle_name "${bundle_dir}" NAME_WLE)
  # The generator expression keeps multi-configuration generators from adding
  # a folder per configuration below Contents/MacOS.
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME "${bundle_name}"
    RUNTIME_OUTPUT_DIRECTORY "$<1:${bundle_dir}/Contents/MacOS>")
  file(MAKE_DIRECTORY "${bundle_dir}/Contents/Resources")
endfunction()
