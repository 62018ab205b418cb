# SPDX-License-Identifier: GPL-3.0-or-later
# Libraries for the Windows build, which Debian ships for the build machine only.
#
# CLI11 and nlohmann-json are headers alone, so the host's copies serve any target. Their package
# configurations would put all of /usr/include on the cross compiler's path, where Linux headers
# would shadow MinGW's; instead only their own folders are linked into the build tree.
set(KVN_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
foreach(folder CLI nlohmann)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: scripts/windows.sh installs it")
  endif()
  file(MAKE_DIRECTORY ${KVN_HOST_HEADERS})
  file(CREATE_LINK /usr/include/${folder} ${KVN_HOST_HEADERS}/${folder} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
foreach(target CLI11::CLI11 nlohmann_json::nlohmann_json)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${KVN_HOST_HEADERS}
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${KVN_HOST_HEADERS})
endforeach()

# GoogleTest and GoogleMock built from Debian's sources (package googletest) with the cross
# compiler, under the names that its package configuration gives on Linux (it names some of them so
# itself).
set(KVN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KVN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()

# libcsv compiled from the source of Debian's libcsv-dev (scripts/windows.sh unpacks it with
# apt-get source), which ships its library for the build machine only.
set(KVN_LIBCSV_SOURCE "" CACHE PATH "libcsv's source tree (Debian's source package libcsv)")
if(NOT EXISTS "${KVN_LIBCSV_SOURCE}/libcsv.c")
  message(FATAL_ERROR "KVN_LIBCSV_SOURCE names no libcsv source tree: scripts/windows.sh unpacks it")
endif()
enable_language(C)
add_library(kvn_libcsv STATIC ${KVN_LIBCSV_SOURCE}/libcsv.c)
target_include_directories(kvn_libcsv SYSTEM PUBLIC ${KVN_LIBCSV_SOURCE})
add_library(LibCsv::csv ALIAS kvn_libcsv)
