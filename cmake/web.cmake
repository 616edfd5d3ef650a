# The web edition (configured with emcmake): one Emscripten module holding
# both programs on the web host, the sample play folder as preloaded data.
# It links the same folder libraries as the native build, but for the
# terminal host and printing (host/terminal, print): host/browser takes their
# place.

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

add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The page loads the module over the network: optimised for size before
# speed (after the build type's -Os, so this one holds), over the whole
# module at its link (-flto: code of one folder inlined into another, and
# what no program calls left out).
add_compile_options(-Oz -flto)
add_link_options(-Oz -flto)

kesimo_folder_library(text ${KESIMO_CP932_TABLE})
kesimo_folder_library(dos)
kesimo_folder_library(host/browser)
kesimo_folder_library(collection)
kesimo_folder_library(game)
kesimo_folder_library(chooser)

# Exceptions here end a program (and begin a game again): the console
# layer, the game and the module's program runner throw and catch them, and
# they pass only through code that talks to the console. The text and
# collection code and the module's operations on collections (all of
# programs/browser but its program runner, kesimo_web.cpp, and the question
# screen the game draws, question_preview.cpp) are built without exception
# handling, and so are the console layer's parts that call nothing back
# (the command tail, file error texts, options, the screen model, the usage
# text) and the browser host's key table. That takes their landing pads (and
# their calls through JavaScript) out of the module: an exception could pass
# through them only when memory runs out. The genre list's reader, which
# calls back into a program line by line, keeps it.
target_compile_options(kesimo_text PRIVATE -fno-exceptions)
target_compile_options(kesimo_collection PRIVATE -fno-exceptions)
set_source_files_properties(${CMAKE_SOURCE_DIR}/collection/genre_config.cpp PROPERTIES COMPILE_OPTIONS -fexceptions)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/dos/command_tail.cpp
  ${CMAKE_SOURCE_DIR}/dos/file_errors.cpp
  ${CMAKE_SOURCE_DIR}/dos/options.cpp
  ${CMAKE_SOURCE_DIR}/dos/screen_model.cpp
  ${CMAKE_SOURCE_DIR}/dos/usage.cpp
  ${CMAKE_SOURCE_DIR}/host/browser/web_keys.cpp
  PROPERTIES COMPILE_OPTIONS -fno-exceptions)

if(NOT KESIMO_WEB_OUTPUT)
  set(KESIMO_WEB_OUTPUT ${CMAKE_BINARY_DIR}/out)
endif()

file(GLOB KESIMO_WEB_MODULE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/programs/browser/*.cpp)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/programs/browser/editor.cpp
  ${CMAKE_SOURCE_DIR}/programs/browser/module_files.cpp
  ${CMAKE_SOURCE_DIR}/programs/browser/question_files.cpp
  ${CMAKE_SOURCE_DIR}/programs/browser/record.cpp
  PROPERTIES COMPILE_OPTIONS -fno-exceptions)
add_library(kesimo_web_objects OBJECT ${KESIMO_WEB_MODULE_SOURCES})
kesimo_link_layers(kesimo_web_objects programs/browser)

file(GLOB_RECURSE KESIMO_SAMPLE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/samples/*)
set(KESIMO_WEB_LIBRARY ${CMAKE_SOURCE_DIR}/programs/browser/library.js)
set(KESIMO_WEB_API ${CMAKE_SOURCE_DIR}/programs/browser/api.js)
set(KESIMO_WEB_STORAGE ${CMAKE_SOURCE_DIR}/programs/browser/play-storage.js)
set(KESIMO_WEB_EARLY_FILES ${CMAKE_SOURCE_DIR}/programs/browser/early-files.js)
set(KESIMO_WEB_LINK_OPTIONS
  "SHELL:-s MODULARIZE=1"
  "SHELL:-s EXPORT_NAME=createKesimo"
  "SHELL:-s INVOKE_RUN=0"
  "SHELL:-s ASYNCIFY=1"
  "SHELL:-s ASYNCIFY_IMPORTS=[kesimo_wait_input,kesimo_sleep_ms]"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS,ccall,cwrap,UTF8ToString,stringToUTF8,lengthBytesUTF8,HEAPU8,HEAPU32]"
  # Only the page loads the module (not a worker, not node).
  "SHELL:-s ENVIRONMENT=web"
  # The function names stay in the link (for the list below and its
  # check); the last pass below takes them out.
  --profiling-funcs
  "SHELL:--js-library ${KESIMO_WEB_LIBRARY}"
  # What kesimo.js begins as it loads, before the page creates the module:
  # the play folder's storage read, and its two files asked for.
  "SHELL:--extern-post-js ${KESIMO_WEB_STORAGE}"
  "SHELL:--extern-post-js ${KESIMO_WEB_EARLY_FILES}"
  "SHELL:--post-js ${KESIMO_WEB_API}")

# Asyncify instruments only the functions that can be on the stack while a
# program waits (the imports kesimo_wait_input and kesimo_sleep_ms, and the
# C library's fd_sync), as tools/asyncify/waiting_functions.py finds them in
# the module linked once without instrumentation (the probe). Code that
# never waits is left out of the search besides (its indirect calls would
# count as waits): the C++ library, the C library (allocation, whose only
# indirect call is the new-handler, and flushing and closing files, which
# call their stream's writer), and the console layer's pure conversions.
# After the link, the same search over the module as built fails the build
# unless every function it finds is instrumented.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(KESIMO_WASM_DIS wasm-dis REQUIRED)
set(KESIMO_WAITING_TOOL ${CMAKE_SOURCE_DIR}/tools/asyncify/waiting_functions.py)
set(KESIMO_WAITS kesimo_wait_input,kesimo_sleep_ms,__wasi_fd_sync)
set(KESIMO_NEVER_WAIT "std::*,__*,*printf*,operator new*,*std::__2::__libcpp_operator_new<*,fclose,fflush,kesimo::collection::*,kesimo::cp932::*,kesimo::ScreenModel::*,kesimo::dos::*,kesimo::sjis::*,kesimo::web::*")
set(KESIMO_WAITING_LIST ${CMAKE_BINARY_DIR}/waiting_functions.txt)

add_executable(kesimo_web_probe $<TARGET_OBJECTS:kesimo_web_objects>)
kesimo_link_layers(kesimo_web_probe programs/browser)
set_target_properties(kesimo_web_probe PROPERTIES
  OUTPUT_NAME kesimo_probe
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/probe)
set_property(TARGET kesimo_web_probe PROPERTY LINK_DEPENDS ${KESIMO_WEB_LIBRARY} ${KESIMO_WEB_STORAGE} ${KESIMO_WEB_EARLY_FILES} ${KESIMO_WEB_API})
# (The probe's only-list names one function that never waits: an empty
# list would instrument everything.)
target_link_options(kesimo_web_probe PRIVATE ${KESIMO_WEB_LINK_OPTIONS} "SHELL:-s ASYNCIFY_ONLY=[kesimo_fold_case]")
add_custom_command(
  OUTPUT ${KESIMO_WAITING_LIST}
  COMMAND ${Python3_EXECUTABLE} ${KESIMO_WAITING_TOOL} ${CMAKE_BINARY_DIR}/probe/kesimo_probe.wasm
          ${KESIMO_WAITING_LIST} ${KESIMO_WAITS} "${KESIMO_NEVER_WAIT}"
  DEPENDS kesimo_web_probe ${KESIMO_WAITING_TOOL}
  COMMENT "Finding the functions that can wait"
  VERBATIM)
add_custom_target(kesimo_web_waiting DEPENDS ${KESIMO_WAITING_LIST})

add_executable(kesimo_web $<TARGET_OBJECTS:kesimo_web_objects>)
kesimo_link_layers(kesimo_web programs/browser)
add_dependencies(kesimo_web kesimo_web_waiting)
set_target_properties(kesimo_web PROPERTIES
  OUTPUT_NAME kesimo
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${KESIMO_WEB_OUTPUT})
set_property(TARGET kesimo_web PROPERTY LINK_DEPENDS ${KESIMO_WEB_LIBRARY} ${KESIMO_WEB_STORAGE} ${KESIMO_WEB_EARLY_FILES} ${KESIMO_WEB_API}
                                                     ${KESIMO_SAMPLE_FILES} ${KESIMO_WAITING_LIST})
target_link_options(kesimo_web PRIVATE ${KESIMO_WEB_LINK_OPTIONS} "SHELL:-s ASYNCIFY_ONLY=@${KESIMO_WAITING_LIST}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/samples@/samples")

# After the link: the check above, one more size pass over the whole module
# (emcc's own pass runs before Asyncify's instrumentation, this one after
# it), which also takes the function names out, and the glue (kesimo.js with
# the module's own scripts) minified by esbuild, as Debian's emscripten has
# no closure compiler. esbuild is the project's pinned npm package,
# installed before the web build (make web).
find_program(KESIMO_WASM_OPT wasm-opt REQUIRED)
set(KESIMO_ESBUILD ${CMAKE_SOURCE_DIR}/node_modules/.bin/esbuild)
add_custom_command(TARGET kesimo_web POST_BUILD
  COMMAND ${Python3_EXECUTABLE} ${KESIMO_WAITING_TOOL} --check ${KESIMO_WEB_OUTPUT}/kesimo.wasm
          ${KESIMO_WAITS} "${KESIMO_NEVER_WAIT}"
  COMMAND ${KESIMO_WASM_OPT} -Oz --strip-debug ${KESIMO_WEB_OUTPUT}/kesimo.wasm -o ${KESIMO_WEB_OUTPUT}/kesimo.wasm
  COMMAND ${KESIMO_ESBUILD} --log-level=warning --minify --allow-overwrite ${KESIMO_WEB_OUTPUT}/kesimo.js
          --outfile=${KESIMO_WEB_OUTPUT}/kesimo.js
  COMMENT "Checking the instrumented functions, optimising kesimo.wasm once more and minifying kesimo.js"
  VERBATIM)
