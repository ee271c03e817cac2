# Installs the build in BUILD_DIR under PREFIX and checks that every file is in place.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
include(GNUInstallDirs)
foreach(file ${CMAKE_INSTALL_BINDIR}/kvastra ${CMAKE_INSTALL_BINDIR}/kvastra-cli
             ${CMAKE_INSTALL_DATADIR}/applications/kvastra.desktop
             ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps/kvastra.svg
             ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps/kvastra.png
             ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps/kvastra.png
             ${CMAKE_INSTALL_MANDIR}/man1/kvastra.1.gz ${CMAKE_INSTALL_MANDIR}/man1/kvastra-cli.1.gz
             ${CMAKE_INSTALL_DATADIR}/doc/kvastra/copyright ${CMAKE_INSTALL_DATADIR}/doc/kvastra/changelog.gz
             ${CMAKE_INSTALL_DATADIR}/doc/kvastra/examples/playlist.m3u.tpl
             ${CMAKE_INSTALL_DATADIR}/doc/kvastra/examples/table.csv.tpl
             ${CMAKE_INSTALL_DATADIR}/doc/kvastra/examples/artists.html.tpl
             ${CMAKE_INSTALL_DATADIR}/bash-completion/completions/kvastra-cli
             ${CMAKE_INSTALL_LIBDIR}/kvastra/kvastra-cli-png.so)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The installed kvastra-cli runs from where it was put.
execute_process(COMMAND "${PREFIX}/${CMAKE_INSTALL_BINDIR}/kvastra-cli" --help
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed kvastra-cli --help failed: ${result}")
endif()
# Its treemap finds the PNG writer where it was installed.
execute_process(COMMAND "${PREFIX}/${CMAKE_INSTALL_BINDIR}/kvastra-cli" treemap "${PREFIX}/${CMAKE_INSTALL_DATADIR}"
                        --size 64x48 -o "${PREFIX}/treemap.png"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT EXISTS "${PREFIX}/treemap.png")
  message(FATAL_ERROR "the installed kvastra-cli treemap -o FILE.png failed: ${result} ${error}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
