# make install: the programs, the sample play folder, the manual pages, the
# README, the copyright notice and the changelog, as they are.
# make deb: the same files as two Debian packages (cpack -G DEB in the build
# folder), the programs stripped and their debug information kept beside
# the packages in debug/:
#   kesimo       the game, the chooser, the samples and their manual pages
#   kesimo-pdf   the program that draws printed pages as PDF (the only one
#                that needs cairo and pango), and its manual page
include(GNUInstallDirs)

# Who the packages name as their maintainer, in the control files and the
# changelog: a placeholder until whoever builds the packages gives their own
# (make deb MAINTAINER="Name <address>").
set(KESIMO_MAINTAINER "KESIMO maintainers <kesimo@example.org>" CACHE STRING
    "Maintainer of the Debian packages: Name <address>")
# The folder of the programs below the prefix: bin for make install, games
# for the packages (/usr/games). The game starts the chooser and kesimo-pdf
# from the folder it runs from, so the three always go to the same one.
set(KESIMO_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
    "Folder of kesimo, vexc and kesimo-pdf below the installation prefix")

set(KESIMO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc)
set(KESIMO_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man6)
set(KESIMO_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${KESIMO_PACKAGE_FILES})

# The copyright notice and the changelog, with the maintainer filled in.
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in ${KESIMO_PACKAGE_FILES}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${KESIMO_PACKAGE_FILES}/changelog @ONLY)

install(TARGETS kesimo vexc RUNTIME DESTINATION ${KESIMO_PROGRAM_DIR} COMPONENT game)
install(DIRECTORY samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kesimo/samples COMPONENT game)
# The manual pages name the installed files where they are: the prefix is
# filled in when they are installed (make install, cmake --install --prefix,
# the packages), not when the build is configured.
function(kesimo_install_manual_page page component)
  set(made ${KESIMO_PACKAGE_FILES}/man/${page})
  install(CODE "
    set(KESIMO_PROGRAMS \"\${CMAKE_INSTALL_PREFIX}/${KESIMO_PROGRAM_DIR}\")
    set(KESIMO_SAMPLES \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/kesimo/samples\")
    configure_file(\"${CMAKE_SOURCE_DIR}/man/${page}\" \"${made}\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${KESIMO_MAN_DIR}\" TYPE FILE FILES \"${made}\")
  " COMPONENT ${component})
endfunction()
kesimo_install_manual_page(kesimo.6 game)
kesimo_install_manual_page(vexc.6 game)
install(FILES README.md ${KESIMO_PACKAGE_FILES}/copyright ${KESIMO_PACKAGE_FILES}/changelog
        DESTINATION ${KESIMO_DOC_DIR}/kesimo COMPONENT game)
set(KESIMO_COMPONENTS game)
if(TARGET kesimo-pdf)
  install(TARGETS kesimo-pdf RUNTIME DESTINATION ${KESIMO_PROGRAM_DIR} COMPONENT pdf)
  kesimo_install_manual_page(kesimo-pdf.6 pdf)
  install(FILES ${KESIMO_PACKAGE_FILES}/copyright ${KESIMO_PACKAGE_FILES}/changelog
          DESTINATION ${KESIMO_DOC_DIR}/kesimo-pdf COMPONENT pdf)
  list(APPEND KESIMO_COMPONENTS pdf)
endif()

# ---- The Debian packages (make deb)
set(CPACK_PACKAGE_NAME kesimo)
set(CPACK_PACKAGE_VENDOR "the KESIMO developers")
set(CPACK_PACKAGE_CONTACT "${KESIMO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESIMO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL ${KESIMO_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries each program is linked with, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Stripped programs, their debug information split off into the build
# folder's debug/.build-id/, and gzipped manual pages and changelog
# (cmake/debian-files.cmake). (CPack's own -dbgsym packages are not used:
# the ones of CMake 3.25 list their files under the build folder's path in
# their md5sums.) The tools are looked for only when a package is made.
find_program(KESIMO_OBJCOPY NAMES objcopy)
find_program(KESIMO_READELF NAMES readelf)
find_program(KESIMO_GZIP NAMES gzip)
set(CPACK_KESIMO_OBJCOPY ${KESIMO_OBJCOPY})
set(CPACK_KESIMO_READELF ${KESIMO_READELF})
set(CPACK_KESIMO_GZIP ${KESIMO_GZIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian-files.cmake)

# How many genres the sample play folder holds, for the package's text.
file(GLOB KESIMO_SAMPLE_ENTRIES LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/samples/*)
set(KESIMO_GENRE_COUNT 0)
foreach(entry ${KESIMO_SAMPLE_ENTRIES})
  if(IS_DIRECTORY ${entry})
    math(EXPR KESIMO_GENRE_COUNT "${KESIMO_GENRE_COUNT} + 1")
  endif()
endforeach()
set(KESIMO_NUMBER_WORDS zero one two three four five six seven eight nine ten)
if(KESIMO_GENRE_COUNT LESS 11)
  list(GET KESIMO_NUMBER_WORDS ${KESIMO_GENRE_COUNT} KESIMO_GENRE_WORD)
else()
  set(KESIMO_GENRE_WORD ${KESIMO_GENRE_COUNT})
endif()

set(CPACK_DEBIAN_GAME_PACKAGE_NAME kesimo)
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "kesimo-pdf")
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "quiz walk through the woods for Japanese children, in a text terminal
KESIMO is a quiz game for Japanese children, played in an 80 x 25 text
terminal with the keys or the mouse. The player walks a course of 25 steps
through a wood; at every fork one of three lanes gives points, one costs
points, and on the others a question of the chosen collection is asked.
The same course number always gives the same course, and a page of courses
can be printed to play with pencil and paper.
.
VEXC, the small program beside it, picks the question collection: it lists
the collection files of a genre folder, and checks and converts collections
written in any text editor.
.
The programs are in /usr/games; the sample play folder with collections of
${KESIMO_GENRE_WORD} genres is in /usr/share/kesimo/samples.")

set(CPACK_DEBIAN_PDF_PACKAGE_NAME kesimo-pdf)
set(CPACK_DEBIAN_PDF_PACKAGE_DEPENDS "kesimo (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PDF_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")
set(CPACK_COMPONENT_PDF_DESCRIPTION
    "PDF pages of courses for the KESIMO quiz game
KESIMO prints a page of four courses of its quiz walk to play with pencil
and paper. With this package installed, a page printed to a file whose name
ends in .pdf is drawn as a B5 sheet in the Japanese font IPAGothic, ready
for any printer.
.
The small program kesimo-pdf draws the page with cairo and pango; the game
starts it for each such page, so the game itself needs neither library.")

include(CPack)
