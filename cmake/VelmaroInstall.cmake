# Installation. Two components, one Debian package each (debian/*.install):
#   program  velmaro: the program, its city list, desktop entry, icons, metainfo,
#            man page
#   service  velmaro-forecast-service: the forecast service, the station positions,
#            its systemd user unit, its man page
# Both executables live in <prefix>/lib/velmaro, their data in <prefix>/share/velmaro.

set(app_id io.github.velmaro.Velmaro)

# On Windows everything sits in bin/, the program's files and Qt's run time beside
# the executables, where the program looks for them.
if(WIN32)
  set(data_files ${PROJECT_SOURCE_DIR}/assets/mclist.dat)
  if(VELMARO_BUILD_GUI)
    install(TARGETS velmaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Qt's own texts in Russian, in translations/ beside the program, where it looks
    # first; a .qm file is the same on every system, so the build machine's serves.
    install(FILES ${VELMARO_QT_RUSSIAN}
            DESTINATION ${CMAKE_INSTALL_BINDIR}/translations)
    # Qt's deploy tool runs on Windows only; the cross-build's installer
    # (tools/windows/installer.sh) gathers the DLLs and plugins itself.
    if(NOT CMAKE_CROSSCOMPILING)
      # Qt 6.4 names the output FILENAME_VARIABLE; later versions OUTPUT_SCRIPT.
      set(output_argument OUTPUT_SCRIPT)
      if(Qt6_VERSION VERSION_LESS 6.5)
        set(output_argument FILENAME_VARIABLE)
      endif()
      qt_generate_deploy_app_script(TARGET velmaro ${output_argument} deploy_script
                                    NO_UNSUPPORTED_PLATFORM_ERROR)
      install(SCRIPT ${deploy_script})
    endif()
  endif()
  if(VELMARO_BUILD_NETWORK)
    install(TARGETS velmaro-forecast-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND data_files ${PROJECT_SOURCE_DIR}/assets/stations.csv)
  endif()
  install(FILES ${data_files} DESTINATION ${CMAKE_INSTALL_BINDIR})
  return()
endif()

if(VELMARO_BUILD_GUI)
  install(TARGETS velmaro RUNTIME DESTINATION ${VELMARO_PROGRAM_DIR} COMPONENT program)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/mclist.dat
          DESTINATION ${CMAKE_INSTALL_DATADIR}/velmaro COMPONENT program)
endif()
if(VELMARO_BUILD_NETWORK)
  install(TARGETS velmaro-forecast-service RUNTIME DESTINATION ${VELMARO_PROGRAM_DIR} COMPONENT service)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/stations.csv
          DESTINATION ${CMAKE_INSTALL_DATADIR}/velmaro COMPONENT service)
endif()
# Compressed as Debian wants them: gzip -9n, reproducibly.
function(velmaro_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
velmaro_gzip(${PROJECT_SOURCE_DIR}/assets/velmaro.1 ${CMAKE_BINARY_DIR}/velmaro.1.gz)
velmaro_gzip(${PROJECT_SOURCE_DIR}/assets/velmaro-forecast-service.1
             ${CMAKE_BINARY_DIR}/velmaro-forecast-service.1.gz)
add_custom_target(velmaro_compressed_docs ALL
  DEPENDS ${CMAKE_BINARY_DIR}/velmaro.1.gz ${CMAKE_BINARY_DIR}/velmaro-forecast-service.1.gz)

if(VELMARO_BUILD_GUI)
  # A link on the PATH for the desktop entry and the man page.
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${VELMARO_PROGRAM_DIR}/velmaro
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velmaro\" SYMBOLIC)"
    COMPONENT program)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/${app_id}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/${app_id}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)
  install(FILES ${CMAKE_BINARY_DIR}/velmaro.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icon/velmaro-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME velmaro.png COMPONENT program)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icon/velmaro.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT program)
endif()

if(VELMARO_BUILD_NETWORK)
  install(FILES ${CMAKE_BINARY_DIR}/velmaro-forecast-service.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT service)
  # The systemd user unit names the service by the prefix given at installation.
  # systemd looks for user units in <prefix>/lib/systemd/user for the system's own
  # prefix and in <prefix>/share/systemd/user elsewhere (~/.local among them).
  install(CODE "
    set(VELMARO_SERVICE_BINARY \"\${CMAKE_INSTALL_PREFIX}/${VELMARO_PROGRAM_DIR}/velmaro-forecast-service\")
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(unit_dir lib/systemd/user)
    else()
      set(unit_dir share/systemd/user)
    endif()
    configure_file(\"${PROJECT_SOURCE_DIR}/assets/velmaro-forecast-service.service.in\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${unit_dir}/velmaro-forecast-service.service\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES
      \"\${CMAKE_INSTALL_PREFIX}/\${unit_dir}/velmaro-forecast-service.service\")"
    COMPONENT service)
  # A site's front and its copies of the service: nginx's configuration, and the
  # template unit, among the system's units for the system's prefix and beside the
  # configuration elsewhere.
  install(FILES ${PROJECT_SOURCE_DIR}/assets/site/velmaro-site.conf
          DESTINATION ${CMAKE_INSTALL_DATADIR}/velmaro/site COMPONENT service)
  install(CODE "
    set(VELMARO_SERVICE_BINARY \"\${CMAKE_INSTALL_PREFIX}/${VELMARO_PROGRAM_DIR}/velmaro-forecast-service\")
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(unit_dir lib/systemd/system)
    else()
      set(unit_dir ${CMAKE_INSTALL_DATADIR}/velmaro/site)
    endif()
    configure_file(\"${PROJECT_SOURCE_DIR}/assets/site/velmaro-forecast-service@.service.in\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${unit_dir}/velmaro-forecast-service@.service\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES
      \"\${CMAKE_INSTALL_PREFIX}/\${unit_dir}/velmaro-forecast-service@.service\")"
    COMPONENT service)
endif()
