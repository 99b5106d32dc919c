# Build rules shared by every target of the tree.

set(PELLAN_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# GCC leaves float-cast-overflow out of "undefined": a real converted to an
# integer it does not fit is named here so that such conversions stop a test.
if(PELLAN_SANITIZE)
  set(PELLAN_SANITIZERS address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=${PELLAN_SANITIZERS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=${PELLAN_SANITIZERS})
  # Line tables are all a sanitizer's stack trace needs for its file:line;
  # full debug info (-g) made the sanitizer build's compiles much slower.
  # PELLAN_DEBUG_INFO=-g brings back what a debugger shows of variables.
  set(PELLAN_DEBUG_INFO -g1 CACHE STRING "Debug info level of the sanitizer build")
  add_compile_options(${PELLAN_DEBUG_INFO})
endif()

# ThreadSanitizer, for the tests of the code that runs on more than one
# thread (scripts/test.sh's build "tsan"). It cannot be combined with
# AddressSanitizer in one program.
option(PELLAN_TSAN "Build with ThreadSanitizer" OFF)
if(PELLAN_TSAN)
  if(PELLAN_SANITIZE)
    message(FATAL_ERROR "PELLAN_TSAN and PELLAN_SANITIZE cannot be combined: ThreadSanitizer and AddressSanitizer exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(PELLAN_DEBUG_INFO -g1 CACHE STRING "Debug info level of the sanitizer build")
  add_compile_options(${PELLAN_DEBUG_INFO})
  # Every program of the build tells the sanitizer what Qt's locks and
  # posted events synchronise (Qt is not built with it).
  add_library(pellan_tsan_qt OBJECT ${PROJECT_SOURCE_DIR}/tests/support/TsanQtLocks.cpp)
  target_link_libraries(pellan_tsan_qt PRIVATE Qt5::Core)
  link_libraries(pellan_tsan_qt)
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

# Unity builds: a target's sources are compiled a batch at a time, so the
# headers and templates they share are compiled once per batch rather than
# once per file. The checks of layers and includes read the sources
# themselves and are not affected.
option(PELLAN_UNITY "Compile each target's sources in batches (unity build)" ON)
set(PELLAN_UNITY_BATCH_SIZE 8 CACHE STRING "Sources compiled together in a unity build")

# Sources compiled alone even in a unity build (paths below the source
# root): X11's macros, and tests that define a helper, constant or type of the
# same name as another file of their target does (named after it, with that
# file), in an unnamed namespace or static, which would clash or overload in
# one batch. A new clash is mended rather than listed: helpers that do the same
# become one in a shared header, different ones get names that say what each does.
set(PELLAN_UNITY_SKIP
  platform/linux/MacKeyToKeysym.cpp                 # X11's macros (None, Bool, Status, ...)
  platform/linux/PlatformNativeEvents.cpp           # X11's macros
  platform/linux/ZX11HotKeys.cpp                    # X11's macros
  tests/model/test_x11_hot_keys.cpp                 # X11's macros
  tests/model/test_hot_keys.cpp                     # X11's macros
  tests/app/shell/test_shell_window.cpp             # X11's macros
  tests/pages/keys/test_dial_setting_page.cpp       # X11's macros
  tests/common/files/test_ZBadFile.cpp              # Names (test_ZUserFile)
  tests/app/AppWithDriver.cpp                       # kBuiltDriver (test_tablet_process), kBuiltRes (test_tablet_process)
  tests/app/TextProbe.cpp                           # Fill (test_text_probe)
  tests/app/test_numbers_with_driver.cpp            # PrintTo (test_settings_reach_the_driver, test_hostile_data_folder), kTablet (test_settings_reach_the_driver, test_unplug_with_driver, test_user_paths)
  tests/app/test_settings_reach_the_driver.cpp      # PrintTo (test_numbers_with_driver, test_hostile_data_folder), Row (test_hostile_data_folder), Rows (test_hostile_data_folder), kTablet (test_unplug_with_driver, test_user_paths, test_numbers_with_driver)
  tests/app/test_unplug_with_driver.cpp             # kTablet (test_settings_reach_the_driver, test_user_paths, test_numbers_with_driver)
  tests/app/test_user_paths.cpp                     # kTablet (test_user_files_with_driver)
  tests/common/base/test_jsonread.cpp               # Parse (test_ZTestCfg, test_AppConfig, test_jsonkeeps)
  tests/common/base/test_textdiff.cpp               # Bytes (test_str_coding, test_md5, test_memery)
  tests/common/bus/test_cmd.cpp                     # Names (test_ZLogFile, test_display, test_ZBadFile)
  tests/common/bus/test_msg_names.cpp               # its own translation unit beside msg_names_unit
  tests/common/files/test_dirobj.cpp                # Recorder (test_work_thread), Write (test_filecopy)
  tests/common/files/test_md5.cpp                   # Bytes (test_str_coding, test_textdiff, test_memery)
  tests/common/res/test_ZLogFile.cpp                # Names (test_cmd, test_display, test_ZBadFile)
  tests/common/res/test_ZTestCfg.cpp                # Parse (test_AppConfig, test_jsonread, test_jsonkeeps)
  tests/common/sys/test_AppConfig.cpp               # Parse (test_ZTestCfg, test_jsonread, test_jsonkeeps)
  tests/common/sys/test_display.cpp                 # Names (test_cmd, test_ZLogFile, test_ZBadFile)
  tests/common/sys/test_global.cpp                  # Canonical (test_process_path)
  tests/common/text/test_str_coding.cpp             # Bytes (test_md5, test_textdiff, test_memery)
  tests/driver/test_ReportFuzz.cpp                  # Mutate (test_SettingsFuzz, test_MailFuzz), kMutatedRuns (test_SettingsFuzz, test_MailFuzz)
  tests/driver/test_SettingsFuzz.cpp                # Mutate (test_ReportFuzz, test_MailFuzz), kMutatedRuns (test_ReportFuzz, test_MailFuzz)
  tests/driver/test_ZEKConfig.cpp                   # Parsed (test_ZEKPatch)
  tests/driver/test_ZTabletObj.cpp                  # CountBleFailures (test_ZTabletLink), NoOp (test_ZTabletLink), Node (test_driver_reports), g_bleFailures (test_ZTabletLink), g_previousHandler (test_ZTabletLink)
  tests/driver/test_ZTabletParse.cpp                # Bits (test_both_readers), Parse (test_sEKInfo, test_AppConfig), Pen (test_driver_reports), kCaps (test_ZDevLayout, test_ZTranslateDial), kLayouts (test_ZDevLayout)
  tests/driver/test_ZTranslate.cpp                  # F (test_ZTranslatePen, test_ITabletEvent), kPhotoshop (test_driver_reports)
  tests/driver/test_ZTranslateDial.cpp              # Dial (test_driver_reports, test_both_readers), kCaps (test_ZDevLayout, test_ZTabletParse)
  tests/driver/test_ZTranslatePen.cpp               # F (test_ZTranslate, test_ITabletEvent)
  tests/driver/test_driver_reports.cpp              # Dial (test_ZTranslateDial, test_both_readers), Node (test_ZTabletObj), Pen (test_ZTabletParse), kPhotoshop (test_ZTranslate)
  tests/driver/test_sEKInfo.cpp                     # Parse (test_ZTabletParse, test_AppConfig)
  tests/driver/test_both_readers.cpp                # the settings records, whose names `using namespace Drv` of the files before it makes ambiguous
  tests/driver/test_driver_process.cpp              # the settings records, whose names `using namespace Drv` of the files before it makes ambiguous
  tests/pages/keys/test_dial_func_edit.cpp          # Group (test_dial_setting_page)
  tests/pages/keys/test_key_chord.cpp               # P (test_dev_setting_page)
  tests/pages/keys/test_key_func_edit.cpp           # F (test_key_setting_data)
  tests/pages/keys/test_mux_func_index_wnd.cpp      # Dial (test_dial_group_choice)
  tests/pages/keys/test_plate_shortcut_status.cpp   # Count (test_plate_shortcut_page)
  tests/pages/vkeyboard/test_vkeyboard_preview.cpp  # K (test_vkeyboard_mng_page)
  tests/services/download/test_down_item.cpp        # SlowFile (test_down_loader)
  tests/settings/records/test_dial_record.cpp       # Parse (test_muxfunc, test_tablet_info, test_shortkey_text, test_shortkey_json, test_vkeyboard_records)
  tests/settings/records/test_muxfunc.cpp           # Parse (test_tablet_info, test_shortkey_text, test_dial_record, test_shortkey_json, test_vkeyboard_records)
  tests/settings/records/test_pen_records.cpp       # Key (test_tablet_config)
  tests/settings/records/test_shortkey_json.cpp     # Comb (test_shortkey_text), Parse (test_muxfunc, test_tablet_info, test_shortkey_text, test_dial_record, test_vkeyboard_records)
  tests/settings/records/test_shortkey_text.cpp     # Comb (test_shortkey_json), Parse (test_muxfunc, test_tablet_info, test_dial_record, test_shortkey_json, test_vkeyboard_records)
  tests/settings/records/test_tablet_info.cpp       # Parse (test_muxfunc, test_shortkey_text, test_dial_record, test_shortkey_json, test_vkeyboard_records)
  tests/settings/store/test_store_apps.cpp          # kDev (test_store_dials, test_store_backup, test_store_keys)
  tests/settings/store/test_store_backup.cpp        # kDev (test_store_dials, test_store_apps, test_store_keys), kTree (test_store_keys)
  tests/settings/store/test_store_dials.cpp         # kDev (test_store_apps, test_store_backup, test_store_keys)
  tests/settings/store/test_store_pen.cpp           # Deliver (test_store_lookup)
  tests/skin/test_boxes.cpp                         # Wheel (test_list_combo)
  tests/tools/mailtool/test_mailtool.cpp            # kTool (test_tabletsim_models)
  )

# Compiles `target` in unity batches, the files of PELLAN_UNITY_SKIP alone.
function(pellan_unity_build target)
  if(NOT PELLAN_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PELLAN_UNITY_BATCH_SIZE})
  # Test fixtures in unnamed namespaces, batched with other files, are types
  # of internal linkage used by members of a type of external linkage.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  get_target_property(srcs ${target} SOURCES)
  foreach(src ${srcs})
    get_filename_component(path "${src}" ABSOLUTE)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${path}")
    if(rel IN_LIST PELLAN_UNITY_SKIP)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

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
    pellan_unity_build(${name})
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
