# The web edition (configured with emcmake): one Emscripten module holding
# both programs on the web host, the sample play folder as preloaded data.
# The Linux host's files (terminal, child programs, printer devices, PDF
# pages, window size) are left out; console/web_host.cpp takes their place.

# The conversion table of code page 932, made by a small native program from
# this machine's iconv (the module's C library has no code page 932).
find_program(KESIMO_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(KESIMO_CP932_GENERATOR ${CMAKE_BINARY_DIR}/generate_cp932_table)
set(KESIMO_CP932_TABLE ${CMAKE_BINARY_DIR}/cp932_table.cpp)
add_custom_command(
  OUTPUT ${KESIMO_CP932_GENERATOR}
  COMMAND ${KESIMO_HOST_CXX} -std=c++20 -O2 ${CMAKE_SOURCE_DIR}/tools/cp932/generate_cp932_table.cpp
          -o ${KESIMO_CP932_GENERATOR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/cp932/generate_cp932_table.cpp
  COMMENT "Building the CP932 table generator with the host compiler")
add_custom_command(
  OUTPUT ${KESIMO_CP932_TABLE}
  COMMAND ${KESIMO_CP932_GENERATOR} ${KESIMO_CP932_TABLE}
  DEPENDS ${KESIMO_CP932_GENERATOR}
  COMMENT "Generating the CP932 table from iconv")

# Clang (emcc) warns of two fields of the console input that GCC does not.
add_compile_options(-fexceptions -Wno-unused-private-field)
add_link_options(-fexceptions)

set(KESIMO_WEB_CONSOLE_SOURCES
  console/cp932.cpp
  console/dos_names.cpp
  console/encoding.cpp
  console/files.cpp
  console/input.cpp
  console/input_decoder.cpp
  console/output_converter.cpp
  console/screen_model.cpp
  console/terminal.cpp
  console/usage.cpp
  console/web_host.cpp
  console/web_keys.cpp)
file(GLOB KESIMO_WEB_PROGRAM_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/game/*.cpp
  ${CMAKE_SOURCE_DIR}/questions/*.cpp
  ${CMAKE_SOURCE_DIR}/course/*.cpp
  ${CMAKE_SOURCE_DIR}/chooser/*.cpp)
list(FILTER KESIMO_WEB_PROGRAM_SOURCES EXCLUDE REGEX ".*/(game|chooser)/main\\.cpp$")
# The command-line collection tool; the module calls its pure functions.
list(FILTER KESIMO_WEB_PROGRAM_SOURCES EXCLUDE REGEX ".*/chooser/collection_tool_cli\\.cpp$")

if(NOT KESIMO_WEB_OUTPUT)
  set(KESIMO_WEB_OUTPUT ${CMAKE_BINARY_DIR}/out)
endif()

add_executable(kesimo_web
  ${KESIMO_WEB_CONSOLE_SOURCES}
  ${KESIMO_WEB_PROGRAM_SOURCES}
  ${KESIMO_CP932_TABLE}
  web/module/kesimo_web.cpp
  web/module/module_files.cpp
  web/module/editor.cpp)
target_include_directories(kesimo_web PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(kesimo_web PROPERTIES
  OUTPUT_NAME kesimo
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${KESIMO_WEB_OUTPUT})

file(GLOB_RECURSE KESIMO_SAMPLE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/samples/*)
set(KESIMO_WEB_LIBRARY ${CMAKE_SOURCE_DIR}/web/module/library.js)
set(KESIMO_WEB_API ${CMAKE_SOURCE_DIR}/web/module/api.js)
set_property(TARGET kesimo_web PROPERTY LINK_DEPENDS ${KESIMO_WEB_LIBRARY} ${KESIMO_WEB_API} ${KESIMO_SAMPLE_FILES})
target_link_options(kesimo_web PRIVATE
  "SHELL:-s MODULARIZE=1"
  "SHELL:-s EXPORT_NAME=createKesimo"
  "SHELL:-s INVOKE_RUN=0"
  "SHELL:-s ASYNCIFY=1"
  "SHELL:-s ASYNCIFY_IMPORTS=[kesimo_wait_input,kesimo_sleep_ms]"
  # Code that never waits is left as it is (Asyncify would otherwise take
  # every function making an indirect call for one that may wait): the C++
  # library, the C library, and the console layer's pure conversions. This
  # keeps the module much smaller.
  "SHELL:-s ASYNCIFY_REMOVE=[std::*,__*,*printf*,kesimo::collection::*,kesimo::cp932::*,kesimo::ScreenModel::*,kesimo::dos::*,kesimo::sjis::*,kesimo::web::*]"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS,IDBFS,ccall,cwrap,UTF8ToString,stringToUTF8,lengthBytesUTF8,HEAPU8,HEAPU32]"
  "SHELL:-s ENVIRONMENT=web,worker,node"
  -lidbfs.js
  "SHELL:--js-library ${KESIMO_WEB_LIBRARY}"
  "SHELL:--post-js ${KESIMO_WEB_API}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/samples@/samples")
