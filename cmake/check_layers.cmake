# Checks the link graph written by cmake/LinkGraph.cmake: every link points down the layers
#   platform <- numtext <- vrninc <- toolkit <- the programs (vrntkt, vrnrept, layaway, vrn)
# with linord alone, and no targets link each other in a cycle. Inside vrn, its folders are layers
# of their own: vrn/shop <- vrn/history, vrn/maint <- vrn/menu <- vrn (the command dispatch).
# Tests (tests/) may link anything but nothing links them. Run as:
#   cmake -DGRAPH=<file> [-DSOURCE_DIR=<tree>] -P check_layers.cmake
# (with SOURCE_DIR the modules' #include lines are checked the same way, and the record layer's
# for the screen and the console); fails with a line per fault.
cmake_minimum_required(VERSION 3.20)
if(NOT GRAPH)
  message(FATAL_ERROR "usage: cmake -DGRAPH=<link graph file> -P check_layers.cmake")
endif()

# Layer of each folder: a link may only go to a lower layer, or stay in its own folder. A folder
# without a layer of its own takes the layer of the nearest folder above it that has one
# (platform/posix is platform, tests/vrn is tests). A layer "N.M" is step M inside the program
# folder of layer N: it may link that program's lower steps and anything below layer N, but no
# other program, and two folders of one step (vrn/history, vrn/maint) never link each other.
set(layer_platform 0)
set(layer_numtext 1)
set(layer_vrninc 2)
set(layer_toolkit 3)
set(layer_vrntkt 4)
set(layer_vrnrept 4)
set(layer_layaway 4)
set(layer_vrn/shop 4.1)     # the shop commands and the checks every command makes first
set(layer_vrn/history 4.2)  # the history, the sales journal, backup and restore
set(layer_vrn/maint 4.2)    # keeping the shop
set(layer_vrn/menu 4.3)     # the menu and its screens
set(layer_vrn 4.4)          # the program VRN: the command dispatch
set(layer_linord alone)
set(layer_tests tests)

# What a folder may not include although it lies below: the record layer holds records only.
set(refused_includes_vrninc platform/screen.h platform/console.h)

# The folder whose layer counts for folder: itself or the nearest one above it with a layer
# ("" when none has).
function(layer_folder folder out)
  set(f "${folder}")
  while(NOT f STREQUAL "" AND NOT DEFINED layer_${f})
    if(f MATCHES "/")
      string(REGEX REPLACE "/[^/]*$" "" f "${f}")
    else()
      set(f "")
    endif()
  endwhile()
  set(${out} "${f}" PARENT_SCOPE)
endfunction()

# Whether a link or include from folder a to folder b (both with layers) may be made: "" when it
# stays in its folder or points down; "upward" when it points up or across, "tests" when it
# reaches a test folder, "alone" when it leaves or enters linord.
function(layer_fault a b out)
  set(la "${layer_${a}}")
  set(lb "${layer_${b}}")
  set(fault "")
  if(a STREQUAL b)
  elseif(lb STREQUAL "tests")
    set(fault "tests")
  elseif(la STREQUAL "alone" OR lb STREQUAL "alone")
    set(fault "alone")
  else()
    string(REGEX REPLACE "\\..*" "" ma "${la}")
    string(REGEX REPLACE "\\..*" "" mb "${lb}")
    string(REGEX REPLACE "/.*" "" ta "${a}")
    string(REGEX REPLACE "/.*" "" tb "${b}")
    if(mb LESS ma)
    elseif(ma EQUAL mb AND la MATCHES "\\." AND lb MATCHES "\\." AND lb LESS la AND
           ta STREQUAL tb)
      # A lower step of the same program.
    else()
      set(fault "upward")
    endif()
  endif()
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()

file(STRINGS ${GRAPH} lines)
set(nodes "")
set(faults "")
foreach(line ${lines})
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 t)
  list(GET fields 1 folder)
  set(deps "")
  list(LENGTH fields n)
  if(n GREATER 2)
    list(GET fields 2 deps)
    string(REPLACE "," ";" deps "${deps}")
  endif()
  set(folder_${t} ${folder})
  set(deps_${t} ${deps})
  list(APPEND nodes ${t})
  layer_folder("${folder}" has)
  if(has STREQUAL "")
    list(APPEND faults "${t}: folder ${folder} has no layer in cmake/check_layers.cmake")
  endif()
endforeach()

foreach(t ${nodes})
  layer_folder("${folder_${t}}" from)
  if(from STREQUAL "tests")
    continue()
  endif()
  foreach(d ${deps_${t}})
    layer_folder("${folder_${d}}" to)
    if(from STREQUAL "" OR to STREQUAL "")
      continue()  # a folder without a layer is reported above
    endif()
    layer_fault("${from}" "${to}" fault)
    if(fault STREQUAL "tests")
      list(APPEND faults "${t} (${from}) links the test target ${d}")
    elseif(fault STREQUAL "alone")
      list(APPEND faults "${t} (${from}) links ${d} (${to}): linord links nothing of the rest")
    elseif(fault STREQUAL "upward")
      list(APPEND faults "${t} (${from}) links ${d} (${to}) upward or across the layers")
    endif()
  endforeach()
endforeach()

# Includes: with -DSOURCE_DIR=<tree>, every #include "<folder>/..." of a module's sources must
# name its own folder or a lower layer's, so that no header reaches up where no link does; and
# none may name a header its folder refuses.
if(SOURCE_DIR)
  foreach(top platform numtext vrninc toolkit vrntkt vrnrept layaway vrn linord)
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp)
    foreach(f ${sources})
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
      get_filename_component(dir "${rel}" DIRECTORY)
      layer_folder("${dir}" from)
      file(STRINGS ${f} includes REGEX "^#include \"[A-Za-z0-9_]+/")
      foreach(inc ${includes})
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${inc}")
        if("${header}" IN_LIST refused_includes_${from})
          list(APPEND faults "${rel} includes ${header}: the record layer holds records only")
          continue()
        endif()
        get_filename_component(hdir "${header}" DIRECTORY)
        layer_folder("${hdir}" to)
        if(to STREQUAL "")
          continue()  # a library's header (<archive.h> spelled with quotes, ...)
        endif()
        layer_fault("${from}" "${to}" fault)
        if(fault STREQUAL "tests" OR fault STREQUAL "alone")
          list(APPEND faults "${rel} includes ${to}/: outside its layers")
        elseif(fault STREQUAL "upward")
          list(APPEND faults "${rel} includes ${to}/ upward or across the layers")
        endif()
      endforeach()
    endforeach()
  endforeach()
endif()

# Cycles: take away, again and again, the targets that link nothing left; what remains is caught
# in a cycle.
set(left ${nodes})
set(changed TRUE)
while(changed)
  set(changed FALSE)
  set(next "")
  foreach(t ${left})
    set(blocked FALSE)
    foreach(d ${deps_${t}})
      list(FIND left ${d} at)
      if(NOT at EQUAL -1)
        set(blocked TRUE)
        break()
      endif()
    endforeach()
    if(blocked)
      list(APPEND next ${t})
    else()
      set(changed TRUE)
    endif()
  endforeach()
  set(left ${next})
endwhile()
if(left)
  list(JOIN left ", " names)
  list(APPEND faults "targets linked in a cycle: ${names}")
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "link graph faults:\n  ${text}")
endif()
list(LENGTH nodes count)
message(STATUS "${count} targets, every link points down the layers")
