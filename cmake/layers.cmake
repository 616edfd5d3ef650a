# One static library per folder of the product (kesimo_text, kesimo_dos,
# kesimo_host_terminal, ...), made of every .cpp in the folder, and linked with the libraries of the folders
# that cmake/layers.txt lets it use. The native and the web build both make
# their libraries with it.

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

# kesimo_folder_library(folder [extra sources...])
function(kesimo_folder_library folder)
  kesimo_library_name(${folder} name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${name} STATIC ${sources} ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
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
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
