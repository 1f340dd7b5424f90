# Installation layout and the Debian package.
#   <prefix>/lib/keystead/          the program folder: program, liblumo.so, keystead-send, data
#   <prefix>/bin/keystead           launcher: a relative link to the program
#   <prefix>/share/...              desktop entry, icons, AppStream metadata, documentation
#   <prefix>/lib/udev/rules.d/70-keystead.rules, <prefix>/lib/modules-load.d/keystead-uinput.conf
# The program finds its data beside its own executable, so the folder is relocatable.
set(KEYSTEAD_INSTALL_DIR lib/keystead)
set(KEYSTEAD_APP_ID org.keystead.Keystead)
set(KEYSTEAD_DESKTOP_SOURCE ${CMAKE_SOURCE_DIR}/dist/desktop)
set(KEYSTEAD_DEBIAN_SOURCE ${CMAKE_SOURCE_DIR}/dist/debian)
set(KEYSTEAD_PACKAGE_BUILD_DIR ${CMAKE_BINARY_DIR}/package)

# Relative to the prefix, so the package (prefix /usr) puts them where udev reads them.
set(KEYSTEAD_UDEV_RULES_DIR lib/udev/rules.d)

# The keyboards' USB ids, read from the shipped product configuration, so the packaged udev
# rules and the AppStream hardware list follow the models the program supports.
file(READ ${CMAKE_SOURCE_DIR}/dist/files/config.xml KEYSTEAD_CONFIG_TEXT)
string(REGEX MATCHALL "vid=\"[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]\" pid=\"[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]\""
       KEYSTEAD_USB_IDS "${KEYSTEAD_CONFIG_TEXT}")
list(REMOVE_DUPLICATES KEYSTEAD_USB_IDS)
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/files/driver/keystead-input.rules KEYSTEAD_RULE_LINES)
set(KEYSTEAD_UDEV_RULES "# Installed by the keystead package: device access for the desktop user.\n")
set(KEYSTEAD_MODALIASES "")
foreach(line IN LISTS KEYSTEAD_RULE_LINES)
  if(NOT line MATCHES "^#" AND NOT line MATCHES "@VID@")
    string(APPEND KEYSTEAD_UDEV_RULES "${line}\n")
  endif()
endforeach()
foreach(id IN LISTS KEYSTEAD_USB_IDS)
  string(REGEX REPLACE "vid=\"(....)\" pid=\"(....)\"" "\\1" vid "${id}")
  string(REGEX REPLACE "vid=\"(....)\" pid=\"(....)\"" "\\2" pid "${id}")
  string(TOUPPER "${vid}" vid)
  string(TOUPPER "${pid}" pid)
  foreach(line IN LISTS KEYSTEAD_RULE_LINES)
    if(line MATCHES "@VID@" AND NOT line MATCHES "^#")
      string(REPLACE "@VID@" "${vid}" line "${line}")
      string(REPLACE "@PID@" "${pid}" line "${line}")
      string(APPEND KEYSTEAD_UDEV_RULES "${line}\n")
    endif()
  endforeach()
  string(APPEND KEYSTEAD_MODALIASES "    <modalias>hid:b*g*v0000${vid}p0000${pid}</modalias>\n")
endforeach()
file(WRITE ${KEYSTEAD_PACKAGE_BUILD_DIR}/70-keystead.rules "${KEYSTEAD_UDEV_RULES}")
file(WRITE ${KEYSTEAD_PACKAGE_BUILD_DIR}/keystead-uinput.conf "uinput\n")
configure_file(${KEYSTEAD_DESKTOP_SOURCE}/${KEYSTEAD_APP_ID}.metainfo.xml.in
               ${KEYSTEAD_PACKAGE_BUILD_DIR}/${KEYSTEAD_APP_ID}.metainfo.xml @ONLY)

# Icons: the scalable one as drawn, PNG sizes rendered from it at build time.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(KEYSTEAD_ICON_SIZES 16 24 32 48 64 128 256)
set(KEYSTEAD_ICON_FILES)
foreach(size IN LISTS KEYSTEAD_ICON_SIZES)
  set(png ${KEYSTEAD_PACKAGE_BUILD_DIR}/icons/${size}x${size}/${KEYSTEAD_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEYSTEAD_PACKAGE_BUILD_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${KEYSTEAD_DESKTOP_SOURCE}/${KEYSTEAD_APP_ID}.svg
    DEPENDS ${KEYSTEAD_DESKTOP_SOURCE}/${KEYSTEAD_APP_ID}.svg
    COMMENT "Rendering the ${size} px application icon")
  list(APPEND KEYSTEAD_ICON_FILES ${png})
endforeach()
# Debian wants its changelog compressed without a time stamp.
set(KEYSTEAD_CHANGELOG_GZ ${KEYSTEAD_PACKAGE_BUILD_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${KEYSTEAD_CHANGELOG_GZ}
  COMMAND gzip -9nc ${KEYSTEAD_DEBIAN_SOURCE}/changelog > ${KEYSTEAD_CHANGELOG_GZ}
  DEPENDS ${KEYSTEAD_DEBIAN_SOURCE}/changelog
  VERBATIM)
set(KEYSTEAD_MANPAGE_GZ ${KEYSTEAD_PACKAGE_BUILD_DIR}/keystead.1.gz)
add_custom_command(OUTPUT ${KEYSTEAD_MANPAGE_GZ}
  COMMAND gzip -9nc ${KEYSTEAD_DEBIAN_SOURCE}/keystead.1 > ${KEYSTEAD_MANPAGE_GZ}
  DEPENDS ${KEYSTEAD_DEBIAN_SOURCE}/keystead.1
  VERBATIM)
set(KEYSTEAD_CTL_MANPAGE_GZ ${KEYSTEAD_PACKAGE_BUILD_DIR}/keystead-ctl.1.gz)
add_custom_command(OUTPUT ${KEYSTEAD_CTL_MANPAGE_GZ}
  COMMAND gzip -9nc ${KEYSTEAD_DEBIAN_SOURCE}/keystead-ctl.1 > ${KEYSTEAD_CTL_MANPAGE_GZ}
  DEPENDS ${KEYSTEAD_DEBIAN_SOURCE}/keystead-ctl.1
  VERBATIM)
add_custom_target(desktop_files ALL DEPENDS ${KEYSTEAD_ICON_FILES} ${KEYSTEAD_CHANGELOG_GZ} ${KEYSTEAD_MANPAGE_GZ}
  ${KEYSTEAD_CTL_MANPAGE_GZ})

# The program folder.
install(TARGETS keystead keystead-send keystead-ctl lumo
        RUNTIME DESTINATION ${KEYSTEAD_INSTALL_DIR}
        LIBRARY DESTINATION ${KEYSTEAD_INSTALL_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/dist/files/config.xml DESTINATION ${KEYSTEAD_INSTALL_DIR})
# Data as readable files whatever mode the generators left them in; only the driver script runs.
foreach(folder layouts language skins icon logo keyboard driver)
  install(DIRECTORY ${KEYSTEAD_PROGRAM_DIR}/${folder} DESTINATION ${KEYSTEAD_INSTALL_DIR} OPTIONAL
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          PATTERN "*.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                     WORLD_READ WORLD_EXECUTE)
endforeach()
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  foreach(program keystead keystead-ctl)
    file(CREATE_LINK ../${KEYSTEAD_INSTALL_DIR}/\${program} \"\${bin}/\${program}\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/\${program} -> ../${KEYSTEAD_INSTALL_DIR}/\${program}\")
  endforeach()")

# Desktop integration.
install(FILES ${KEYSTEAD_DESKTOP_SOURCE}/${KEYSTEAD_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${KEYSTEAD_PACKAGE_BUILD_DIR}/${KEYSTEAD_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${KEYSTEAD_DESKTOP_SOURCE}/${KEYSTEAD_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size IN LISTS KEYSTEAD_ICON_SIZES)
  install(FILES ${KEYSTEAD_PACKAGE_BUILD_DIR}/icons/${size}x${size}/${KEYSTEAD_APP_ID}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${KEYSTEAD_DEBIAN_SOURCE}/copyright ${KEYSTEAD_CHANGELOG_GZ} DESTINATION share/doc/keystead)
install(FILES ${KEYSTEAD_MANPAGE_GZ} ${KEYSTEAD_CTL_MANPAGE_GZ} DESTINATION share/man/man1)
# Control by other programs: the session-bus interface and the command line's completion.
install(FILES ${CMAKE_SOURCE_DIR}/dist/dbus/org.keystead.Keystead1.xml DESTINATION share/dbus-1/interfaces)
install(FILES ${CMAKE_SOURCE_DIR}/dist/completion/keystead-ctl DESTINATION share/bash-completion/completions)

# Device access: granted by the package itself, so the first start needs no administrator.
install(FILES ${KEYSTEAD_PACKAGE_BUILD_DIR}/70-keystead.rules DESTINATION ${KEYSTEAD_UDEV_RULES_DIR})
install(FILES ${KEYSTEAD_PACKAGE_BUILD_DIR}/keystead-uinput.conf DESTINATION lib/modules-load.d)

# cpack -G DEB in the build folder makes the package (tools/package.sh does it all).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keystead)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Keystead")
set(CPACK_PACKAGE_CONTACT "The Keystead developers <developers@keystead.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility for RGB gaming keyboards")
set(CPACK_PACKAGE_DESCRIPTION
    "Keystead finds a supported gaming keyboard among the HID devices and keeps
its profiles, key assignments, macros and lighting. It drives the keyboard's
lighting, carries out remapped keys and macros in software, lights keys to
music and to the screen, and exchanges profiles and macros as files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://keystead.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-desktop-portal, zenity")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${KEYSTEAD_DEBIAN_SOURCE}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
