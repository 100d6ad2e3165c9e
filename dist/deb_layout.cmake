# Run by CPack on the staged files before packaging: Debian keeps games in /usr/games (the
# program still finds ../share/quellmark from there), while cmake --install uses bin/.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
  file(MAKE_DIRECTORY ${root}/games)
  file(RENAME ${root}/bin/quellmark ${root}/games/quellmark)
  file(GLOB left ${root}/bin/*)
  if(NOT left)
    file(REMOVE_RECURSE ${root}/bin)
  endif()
endif()
