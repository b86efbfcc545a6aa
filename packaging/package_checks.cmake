# SPDX-License-Identifier: MIT
# Read by cpack as it makes each package. Without dpkg-shlibdeps, CPack only
# warns and makes a package that names none of the libraries the program
# links: it installs, and then the program cannot start.
cmake_policy(SET CMP0109 NEW)  # a program is a file that may be run
if(CPACK_GENERATOR STREQUAL "DEB")
    find_program(KORVESSA_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(NOT KORVESSA_DPKG_SHLIBDEPS)
        message(FATAL_ERROR "dpkg-shlibdeps is missing (install dpkg-dev): "
                            "without it the package would not depend on the libraries the program needs")
    endif()
endif()
