# The Debian package of the install rules (cpack --preset package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${NIMBRA_PACKAGE_NAME})
# A package built for another Debian release than the host's names it
# (~deb13): its dependencies are that release's libraries.
set(NIMBRA_PACKAGE_SUFFIX "" CACHE STRING "Appended to the package's version")
set(CPACK_PACKAGE_VERSION ${NIMBRA_VERSION}${NIMBRA_PACKAGE_SUFFIX})
set(CPACK_PACKAGE_VENDOR BRISVAL)
set(CPACK_PACKAGE_CONTACT "BRISVAL Packaging <packages@brisval.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "focus utility that softens everything behind one window")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "BRISVAL NIMBRA keeps one window sharp and softens everything behind it with
a backdrop of glass blur, mist, tint and grain. Switching the backdrop on
locks the front window as the focus window; when another application comes
to the front, the locked window is brought back and the backdrop stays
directly below it.
.
It runs in the system tray of an X11 desktop, with a panel, a settings
window and the global shortcut Control-Alt-Super-F.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brisval.example")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Libraries come from dpkg-shlibdeps; the fonts the interface draws with are
# opened by name at run time, where it cannot see them. Noto draws the
# Arabic, Urdu, Devanagari, Bengali and Chinese texts. Qt's Wayland platform
# is a plugin Qt loads by name on a Wayland desktop, which dpkg-shlibdeps
# cannot see either.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-inter, fonts-material-design-icons-iconfont, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-noto-cjk")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
