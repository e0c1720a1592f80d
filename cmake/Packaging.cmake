# Debian packages with CPack: "orvconfig" (the library, the host, the simulator, images, man
# pages) and "orvconfig-dev" (header, CMake and pkg-config files). dpkg-shlibdeps takes the
# runtime dependencies from the Qt libraries the programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvconfig)
set(CPACK_PACKAGE_VENDOR "orvconfig developers")
# The maintainer's address is kept in one place, debian/control.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/control ORV_MAINTAINER REGEX "^Maintainer: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Maintainer: *" "" ORV_MAINTAINER "${ORV_MAINTAINER}")
set(CPACK_PACKAGE_CONTACT "${ORV_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Remote Config console for a video recorder")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libkvnetsdk.so ships in the same package; dpkg-shlibdeps must look there for it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin ${CMAKE_BINARY_DIR}/bin/${ORV_SONAME_DIR})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME orvconfig)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION net)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "The liborvconfig library opens a console that configures one video recorder over the\nnetwork, with orvconfig-host to run it and orv-recorder-sim, a simulated recorder for\ntrying it out.")
# Qt's own translations give the standard dialog texts in the user's language.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS qttranslations5-l10n)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME orvconfig-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "orvconfig (= ${CPACK_PACKAGE_VERSION}), qtbase5-dev (>= 5.11)")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "Header, CMake package (find_package(OrvConfig)) and pkg-config file of liborvconfig, for\nhost applications that open the Remote Config console.")

include(CPack)
