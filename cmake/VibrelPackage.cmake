# The Debian package: everything `cmake --install` puts under the prefix, with
# its run-time dependencies found by dpkg-shlibdeps. Built by scripts/package.sh
# from the release preset (prefix /usr, no tests, no benchmarks).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vibrel")
set(CPACK_PACKAGE_CONTACT "Vibrel <support@myvibrel.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The Vibrel dashboard in a window of its own")
set(CPACK_PACKAGE_DESCRIPTION
    "Vibrel shows the dashboard of the Vibrel service in a window of its own,
with its own launcher and icon. The window stays on the service and hands
every other address to the desktop's default application. The login is kept
between runs, and pages cannot reach the files or the rest of the computer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://myvibrel.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
