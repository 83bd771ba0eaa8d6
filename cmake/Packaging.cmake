# `cpack -G DEB` in the build directory makes chronvel_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME chronvel)
set(CPACK_PACKAGE_VENDOR "Chronvel developers")
set(CPACK_PACKAGE_CONTACT "Chronvel developers <dev@chronvel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Records how long you spend in each application")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Chronvel watches which application is frontmost, cuts your time into sessions and stores "
    "every finished session of at least one second in a local SQLite file. Today's totals per "
    "application are shown in a tray menu and in a small floating orb that opens a detail panel.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its X11 platform plugin at run time, so no linked library names it.
# qt6-wayland: Qt's Wayland platform, for a Wayland session without XWayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, libcap2-bin")
# postinst grants chronvel-dashboard the right to bind port 1012.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The menu titles use the pause and play signs, which not every font has.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-symbola")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://chronvel.invalid")
set(CPACK_STRIP_FILES ON)
include(CPack)
