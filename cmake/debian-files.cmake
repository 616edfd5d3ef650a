# Run by CPack once it has installed the packages' files into its staging
# folder, to make of them what a Debian package holds:
# - every program stripped, its debug information kept in
#   CPACK_PACKAGE_DIRECTORY/debug/.build-id/NN/REST.debug (where gdb looks
#   for it by the program's build id when pointed there with
#   "set debug-file-directory"), and a link to that file left in it;
# - the manual pages and the changelog compressed with gzip -9n (no name
#   or time inside, so a build gives the same bytes every time).
# make install leaves all of them as they are.
foreach(tool IN ITEMS OBJCOPY READELF GZIP)
  if(NOT CPACK_KESIMO_${tool})
    message(FATAL_ERROR "the packages need objcopy and readelf (binutils) and gzip")
  endif()
endforeach()
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(program IN LISTS staged)
  if(IS_SYMLINK "${program}")
    continue()
  endif()
  file(READ "${program}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND ${CPACK_KESIMO_READELF} -n "${program}" OUTPUT_VARIABLE notes RESULT_VARIABLE failed)
  if(failed OR NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "no build id in ${program}")
  endif()
  set(debug "${CPACK_PACKAGE_DIRECTORY}/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
  get_filename_component(folder "${debug}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND ${CPACK_KESIMO_OBJCOPY} --only-keep-debug "${program}" "${debug}" RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(COMMAND ${CPACK_KESIMO_OBJCOPY} --strip-unneeded --remove-section=.comment
                            "--add-gnu-debuglink=${debug}" "${program}" RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "could not split the debug information off ${program}")
  endif()
endforeach()
foreach(file IN LISTS staged)
  if(file MATCHES "/share/man/man[1-9]/[^/]+\\.[1-9]$" OR file MATCHES "/share/doc/[^/]+/changelog$")
    execute_process(COMMAND ${CPACK_KESIMO_GZIP} -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
  endif()
endforeach()
