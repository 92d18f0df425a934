# The layers of the program, from the bottom up, each folder with the layers
# below it that its files may include. Includes run one way: a file includes
# headers of its own layer and of the layers its line names, never one of a
# layer above it, nor one of a folder of the tree that is no layer (tests/,
# bench/, fuzz/, web/). CMakeLists.txt builds each layer but the program's
# entry point as a static library linked to the libraries of the layers it
# uses, so a symbol taken from a layer above does not link either.
#
# Included by CMakeLists.txt, which checks the tree at every configuration;
#   cmake -DVELMOR3_TREE=<folder> -P cmake/layers.cmake
# checks the tree at <folder> alone (the default: this file's tree).

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.20)
endif()

set(VELMOR_LAYERS)

# velmor_layer(<folder> [PROGRAM] [USES <layer>...]): the next layer up.
# PROGRAM: the entry point, compiled into the executable, no library.
macro(velmor_layer name)
  cmake_parse_arguments(_velmor_layer "PROGRAM" "" "USES" ${ARGN})
  foreach(_velmor_used IN LISTS _velmor_layer_USES)
    if(NOT _velmor_used IN_LIST VELMOR_LAYERS)
      message(FATAL_ERROR "cmake/layers.cmake: layer ${name} uses ${_velmor_used}, "
                          "which is no layer below it")
    endif()
  endforeach()
  list(APPEND VELMOR_LAYERS ${name})
  set(VELMOR_LAYER_USES_${name} ${_velmor_layer_USES})
  set(VELMOR_LAYER_PROGRAM_${name} ${_velmor_layer_PROGRAM})
endmacro()

# A writer reads only the model (and the text and core helpers); the
# commands at the top use every layer below them.
velmor_layer(core)
velmor_layer(text       USES core)
velmor_layer(notation   USES core)
velmor_layer(output     USES core)
velmor_layer(model      USES core text)
velmor_layer(inputs     USES core text notation model)
velmor_layer(evaluation USES core text notation model inputs)
velmor_layer(writers    USES core text model)
velmor_layer(ags        USES core text model)
velmor_layer(control    USES core text notation output model inputs evaluation writers ags)
velmor_layer(batch      USES core text notation output model inputs evaluation writers ags control)
velmor_layer(app PROGRAM USES core text notation output model inputs evaluation writers ags control batch)

# Fails with one line per include that runs back up or across (file:line, the
# layer of the file and that of the header) unless every include of every
# source and header of the layers' folders under `tree` is allowed.
function(velmor_check_layers tree)
  set(problems)
  set(count 0)
  foreach(layer IN LISTS VELMOR_LAYERS)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree}
         ${tree}/${layer}/*.cpp ${tree}/${layer}/*.hpp ${tree}/${layer}/*.h)
    list(SORT files)
    foreach(file IN LISTS files)
      math(EXPR count "${count} + 1")
      get_filename_component(dir ${file} DIRECTORY)
      file(STRINGS ${tree}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(line IN LISTS includes)
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
          continue()
        endif()
        set(quoted OFF)
        if(CMAKE_MATCH_1 STREQUAL "\"")
          set(quoted ON)
        endif()
        set(written ${CMAKE_MATCH_2})
        set(header ${written})
        # A quoted name is looked for beside the file first.
        if(header MATCHES "^\\.\\.?/" OR (quoted AND EXISTS ${tree}/${dir}/${header}))
          cmake_path(SET header NORMALIZE "${dir}/${header}")
        endif()
        if(NOT header MATCHES "/")
          continue()  # a system header
        endif()
        string(REGEX REPLACE "/.*" "" folder "${header}")
        if(folder STREQUAL layer OR folder IN_LIST VELMOR_LAYER_USES_${layer})
          continue()
        endif()
        set(why)
        if(folder IN_LIST VELMOR_LAYERS)
          list(FIND VELMOR_LAYERS ${layer} here)
          list(FIND VELMOR_LAYERS ${folder} there)
          if(there GREATER here)
            set(why "layer ${layer} includes layer ${folder}, which is above it")
          else()
            string(REPLACE ";" " " uses "${VELMOR_LAYER_USES_${layer}}")
            set(why "layer ${layer} includes layer ${folder}, which it does not use (it uses: ${uses})")
          endif()
        elseif(folder STREQUAL ".." OR (quoted AND IS_DIRECTORY ${tree}/${folder}))
          set(why "layer ${layer} includes ${folder}/, which is no layer of the program")
        else()
          continue()  # a library's header
        endif()
        # The line number: the newlines before the first such line.
        file(READ ${tree}/${file} text)
        string(FIND "${text}" "${line}" at)
        string(SUBSTRING "${text}" 0 ${at} before)
        string(REGEX MATCHALL "\n" newlines "${before}")
        list(LENGTH newlines number)
        math(EXPR number "${number} + 1")
        list(APPEND problems "  ${file}:${number}: #include \"${written}\": ${why}")
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "includes that run back up or across (the layers: cmake/layers.cmake):\n${text}\n")
  endif()
  message(STATUS "layers: ${count} files, every include runs down")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED VELMOR3_TREE)
    get_filename_component(VELMOR3_TREE ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
  endif()
  if(NOT IS_DIRECTORY ${VELMOR3_TREE})
    message(FATAL_ERROR "cmake/layers.cmake: no folder ${VELMOR3_TREE}")
  endif()
  get_filename_component(VELMOR3_TREE ${VELMOR3_TREE} ABSOLUTE)
  velmor_check_layers(${VELMOR3_TREE})
endif()
