# Install layout (under GNU install directories of the prefix):
#   lib/liborvconfig.so.1                          the library
#   lib/orvconfig1/libkvnetsdk.so.1                the device library it calls, private to it
#   include/orvconfig/OrvConfig.h                  the one public header
#   lib/cmake/OrvConfig/, lib/pkgconfig/           find_package(OrvConfig) and pkg-config files
#   libexec/orvconfig/orvconfig-host               the host; bin/orvconfig-host links to it
#   libexec/orvconfig/Resources -> share/orvconfig1/Resources
#   share/orvconfig1/Resources/Images/*.png        images the console reads from its host's folder
#   share/orvconfig/profiles/*.json, bin/orv-recorder-sim, share/man/man1/*.1.gz
# What liborvconfig.so.1 alone uses lies in folders named after its SONAME (orvconfig1).
# The console reads its tree arrows from <host program's directory>/Resources/Images. The host
# therefore lives in its own libexec folder, which carries the Resources link, and bin/ only holds
# a symbolic link: Qt resolves the program's directory through /proc/self/exe, so a host started
# through the link still finds the images, and no Resources folder lands in a system bin directory.
include(CMakePackageConfigHelpers)

set(ORV_PKG_DATADIR ${CMAKE_INSTALL_DATADIR}/orvconfig)
set(ORV_LIB_DATADIR ${CMAKE_INSTALL_DATADIR}/${ORV_SONAME_DIR})
set(ORV_PKG_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/orvconfig)
set(ORV_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvConfig)
# The device library is no public library: a host links liborvconfig only, which finds it here.
set(ORV_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/${ORV_SONAME_DIR})
set(ORV_FULL_PRIVATE_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR}/${ORV_SONAME_DIR})

# Relative run paths keep the installed tree relocatable (a scratch prefix, a package, /usr).
function(orv_relative_rpath target from_dir)
  set(paths "")
  foreach(to ${ARGN})
    file(RELATIVE_PATH rel ${from_dir} ${to})
    if(rel STREQUAL "")
      list(APPEND paths "$ORIGIN")
    else()
      list(APPEND paths "$ORIGIN/${rel}")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${paths}")
endfunction()
orv_relative_rpath(orvconfig ${CMAKE_INSTALL_FULL_LIBDIR} ${ORV_FULL_PRIVATE_LIBDIR})
# The host needs a run path to the library only where the dynamic linker does not look anyway
# (a prefix such as /opt/orvconfig), not for a system library folder such as /usr/lib/<triplet>.
if(NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
  orv_relative_rpath(orvconfig-host ${CMAKE_INSTALL_FULL_LIBEXECDIR}/orvconfig ${CMAKE_INSTALL_FULL_LIBDIR})
endif()

install(TARGETS kvnetsdk LIBRARY DESTINATION ${ORV_PRIVATE_LIBDIR} COMPONENT runtime NAMELINK_SKIP)
install(TARGETS orvconfig EXPORT OrvConfigTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/console/OrvConfig.h ${ORV_GENERATED_INCLUDE_DIR}/OrvConfigVersion.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvconfig COMPONENT dev)

install(TARGETS orvconfig-host RUNTIME DESTINATION ${ORV_PKG_LIBEXECDIR} COMPONENT runtime)
install(TARGETS orv-recorder-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
# The command-line tool, where the tree has it; it calls the device library directly.
if(TARGET orvconfig-cli)
  orv_relative_rpath(orvconfig-cli ${CMAKE_INSTALL_FULL_BINDIR} ${ORV_FULL_PRIVATE_LIBDIR})
  install(TARGETS orvconfig-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/resources/images/arrowBottom.png ${CMAKE_SOURCE_DIR}/resources/images/arrowTop.png
  ${CMAKE_SOURCE_DIR}/resources/images/arrowBottom@2x.png ${CMAKE_SOURCE_DIR}/resources/images/arrowTop@2x.png
  DESTINATION ${ORV_LIB_DATADIR}/Resources/Images COMPONENT runtime)
file(GLOB ORV_PROFILES ${CMAKE_SOURCE_DIR}/recorder-sim/profiles/*.json)
install(FILES ${ORV_PROFILES} DESTINATION ${ORV_PKG_DATADIR}/profiles COMPONENT runtime)

# The two links are made in the build tree and installed as links.
set(ORV_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${ORV_LINK_DIR}/bin ${ORV_LINK_DIR}/libexec)
file(RELATIVE_PATH ORV_HOST_LINK ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBEXECDIR}/orvconfig/orvconfig-host)
file(RELATIVE_PATH ORV_RESOURCES_LINK ${CMAKE_INSTALL_FULL_LIBEXECDIR}/orvconfig
  ${CMAKE_INSTALL_FULL_DATADIR}/${ORV_SONAME_DIR}/Resources)
file(CREATE_LINK ${ORV_HOST_LINK} ${ORV_LINK_DIR}/bin/orvconfig-host SYMBOLIC)
file(CREATE_LINK ${ORV_RESOURCES_LINK} ${ORV_LINK_DIR}/libexec/Resources SYMBOLIC)
install(FILES ${ORV_LINK_DIR}/bin/orvconfig-host DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES ${ORV_LINK_DIR}/libexec/Resources DESTINATION ${ORV_PKG_LIBEXECDIR} COMPONENT runtime)

# CMake package: OrvConfig::orvconfig, with Qt found for the caller.
install(EXPORT OrvConfigTargets NAMESPACE OrvConfig:: DESTINATION ${ORV_CMAKEDIR} COMPONENT dev)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/OrvConfigConfig.cmake.in
  ${CMAKE_BINARY_DIR}/OrvConfigConfig.cmake
  INSTALL_DESTINATION ${ORV_CMAKEDIR}
  PATH_VARS ORV_LIB_DATADIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OrvConfigConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OrvConfigConfig.cmake ${CMAKE_BINARY_DIR}/OrvConfigConfigVersion.cmake
  DESTINATION ${ORV_CMAKEDIR} COMPONENT dev)

# pkg-config: the variables are written when the tree is installed, from the prefix it is
# installed to ("prefix=/usr"), so pkg-config recognises the system include directory and
# prints no -I/usr/include; PKG_CONFIG_SYSROOT_DIR still relocates an unpacked tree.
set(ORV_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(ORV_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
set(ORV_PC_DATADIR ${ORV_LIB_DATADIR})
foreach(var ORV_PC_LIBDIR ORV_PC_INCLUDEDIR ORV_PC_DATADIR)
  if(NOT IS_ABSOLUTE "${${var}}")
    set(${var} "\${prefix}/${${var}}")
  endif()
endforeach()
set(ORV_PC_PREFIX "@ORV_PC_INSTALL_PREFIX@")
configure_file(${CMAKE_SOURCE_DIR}/cmake/orvconfig.pc.in ${CMAKE_BINARY_DIR}/orvconfig.pc.in @ONLY)
install(CODE "
  set(ORV_PC_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_BINARY_DIR}/orvconfig.pc.in\" \"${CMAKE_BINARY_DIR}/orvconfig-install/orvconfig.pc\" @ONLY)
" COMPONENT dev)
install(FILES ${CMAKE_BINARY_DIR}/orvconfig-install/orvconfig.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
