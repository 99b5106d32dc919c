# The tree's layers. Each layer is a set of folders built as one target; a
# source may include headers of its own layer and of the layers below it,
# never of a layer above. The check runs before every layer's library is
# built, so an include that runs back up stops the build.

# Names a layer, its folders and the layers right below it:
#   pellan_layer(name DIRS dir... [BELOW layer...])
# A file belongs to the layer whose folder is the longest prefix of its path.
function(pellan_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;BELOW" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY PELLAN_LAYERS ${name})
  set_property(GLOBAL PROPERTY PELLAN_LAYER_${name}_DIRS ${ARG_DIRS})
  set_property(GLOBAL PROPERTY PELLAN_LAYER_${name}_BELOW ${ARG_BELOW})
endfunction()

# Adds the check and makes every given target wait for it:
#   pellan_layer_check(target...)
function(pellan_layer_check)
  get_property(layers GLOBAL PROPERTY PELLAN_LAYERS)
  set(table "${CMAKE_BINARY_DIR}/pellan_layers.cmake")
  set(content "set(PELLAN_LAYERS ${layers})\n")
  set(sources)
  foreach(layer ${layers})
    get_property(dirs GLOBAL PROPERTY PELLAN_LAYER_${layer}_DIRS)
    get_property(below GLOBAL PROPERTY PELLAN_LAYER_${layer}_BELOW)
    string(APPEND content "set(PELLAN_LAYER_${layer}_DIRS ${dirs})\n")
    string(APPEND content "set(PELLAN_LAYER_${layer}_BELOW ${below})\n")
    foreach(dir ${dirs})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.h")
      list(APPEND sources ${found})
    endforeach()
  endforeach()
  file(GENERATE OUTPUT "${table}" CONTENT "${content}")
  set(stamp "${CMAKE_BINARY_DIR}/pellan_layers.checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DTABLE=${table} -DSTAMP=${stamp}
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake"
    DEPENDS ${sources} "${table}" "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake"
    COMMENT "Checking that no include runs up the layers"
    VERBATIM)
  add_custom_target(pellan_layer_check ALL DEPENDS "${stamp}")
  foreach(target ${ARGN})
    add_dependencies(${target} pellan_layer_check)
  endforeach()
endfunction()
