# One static library per folder of the product (kesimo_text, kesimo_dos,
# kesimo_host_terminal, ...), made of every .cpp in the folder, and linked with the libraries of the folders
# that cmake/layers.txt lets it use. The native and the web build both make
# their libraries with it.
#
# Each library (and each program's main) sees only its own folder and the
# folders of its row: its include path is a folder of the build tree,
# include/<library>/, holding a link to each of those folders and nothing
# else, so `#include "game/game.h"` from collection/ does not compile.
# Nothing of it passes on to the libraries that link it.

file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/layers.txt KESIMO_LAYER_LINES REGEX "^[a-z]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/layers.txt)
foreach(line IN LISTS KESIMO_LAYER_LINES)
  string(REGEX REPLACE "[ \t]+" ";" words "${line}")
  list(POP_FRONT words folder)
  set(KESIMO_LAYER_USES_${folder} ${words})
endforeach()

# The library's name for a folder: kesimo_ and the folder, "/" as "_".
function(kesimo_library_name folder out)
  string(REPLACE "/" "_" name "kesimo_${folder}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Makes include/<name>/ with links to the folder and the folders of its row
# and gives it to target as its only include path into the product.
function(kesimo_layer_includes target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  set(seen ${folder} ${KESIMO_LAYER_USES_${folder}})
  list(SORT seen)  # a folder before its subfolders, which its link already holds
  foreach(one IN LISTS seen)
    if(NOT EXISTS ${root}/${one})
      get_filename_component(parent ${root}/${one} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${one} ${root}/${one} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# kesimo_folder_library(folder [extra sources...])
function(kesimo_folder_library folder)
  kesimo_library_name(${folder} name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${name} STATIC ${sources} ${ARGN})
  kesimo_layer_includes(${name} ${folder})
  foreach(used IN LISTS KESIMO_LAYER_USES_${folder})
    kesimo_library_name(${used} usedName)
    if(TARGET ${usedName})
      target_link_libraries(${name} PUBLIC ${usedName})
    endif()
  endforeach()
endfunction()

# Links a program (the main of a folder without a library) with the libraries its folder may use.
function(kesimo_link_layers target folder)
  foreach(used IN LISTS KESIMO_LAYER_USES_${folder})
    kesimo_library_name(${used} usedName)
    if(TARGET ${usedName})
      target_link_libraries(${target} PRIVATE ${usedName})
    endif()
  endforeach()
  kesimo_layer_includes(${target} ${folder})
endfunction()
