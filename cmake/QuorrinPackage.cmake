# `make package`: the Debian package quorrin_VERSION_ARCH.deb of everything `make install`
# installs, under /usr. Its dependencies on shared libraries are computed by dpkg-shlibdeps;
# the fonts the window draws with are named here, as no library links them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorrin)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "match a catalogue propeller to a design cruise condition")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorrin finds, in a catalogue of measured propeller performance, the\n"
    "operating point closest to a design thrust, airspeed and air density, and\n"
    "shows its efficiency, RPM and shaft torque beside thrust-airspeed plots,\n"
    "recomputed on every keystroke.\n"
    "The command-line tool quorrin-catalogue builds catalogues from wind-tunnel\n"
    "and test-stand measurements, checks, installs and exports them, and ranks\n"
    "every propeller of a catalogue at one or more design points.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORRIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUORRIN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core, fonts-symbola")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The catalogue as a link into /var/lib/quorrin (src/gui/CMakeLists.txt), and the maintainer
# scripts that create the catalogue there from the shipped one, keep it across upgrades and
# remove it on purge.
set(CPACK_CUSTOM_INSTALL_VARIABLES "QUORRIN_PACKAGE_CATALOGUE_LINK=ON")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${QUORRIN_MAINTAINER_SCRIPTS})
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
