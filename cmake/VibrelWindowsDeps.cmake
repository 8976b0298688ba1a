# The libraries of the Windows build. Debian has no MinGW builds of them, so
# they are made here: Brotli's decoder and ICU's common library from Debian's
# source tarballs (scripts/fetch-windows-sources.sh), GoogleTest from the
# source Debian installs, nlohmann json's headers as they are, and the
# WebView2 SDK restored from its NuGet package into the build tree.
#
# Defines: vibrel_brotlidec, vibrel_icu, nlohmann_json::nlohmann_json,
# GTest::gtest / GTest::gmock_main (with the tests), and, when the SDK could be
# restored, webview2_sdk (its headers), VIBREL_WEBVIEW2_LOADER_DLL,
# VIBREL_WEBVIEW2_TARGET_VERSION and VIBREL_WEBVIEW2_SDK_FOUND.

set(VIBREL_WINDOWS_SOURCES "$ENV{HOME}/.cache/vibrel/windows-sources"
    CACHE PATH "Where the source tarballs of the Windows build's libraries are kept")
set(deps_dir ${PROJECT_BINARY_DIR}/_deps)

# vibrel_unpack(<tarball> <sha256> <folder inside>): unpacks a tarball of the
# cache into the build tree once, and sets <folder inside>_DIR to the result.
function(vibrel_unpack tarball sha256 folder)
  set(archive ${VIBREL_WINDOWS_SOURCES}/${tarball})
  if(NOT EXISTS ${archive})
    message(STATUS "Fetching the Windows build's library sources into ${VIBREL_WINDOWS_SOURCES}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-windows-sources.sh ${VIBREL_WINDOWS_SOURCES}
                    RESULT_VARIABLE fetched)
    if(NOT fetched EQUAL 0 OR NOT EXISTS ${archive})
      message(FATAL_ERROR "${tarball} is missing from ${VIBREL_WINDOWS_SOURCES}; "
                          "scripts/install-deps.sh windows fetches it")
    endif()
  endif()
  set(stamp ${deps_dir}/${tarball}.unpacked)
  if(NOT EXISTS ${stamp})
    file(SHA256 ${archive} actual)
    if(NOT actual STREQUAL sha256)
      message(FATAL_ERROR "${archive} is not the tarball the build expects (SHA-256 ${actual})")
    endif()
    file(REMOVE_RECURSE ${deps_dir}/${folder})
    file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${deps_dir})
    file(WRITE ${stamp} "${sha256}\n")
  endif()
  set(${folder}_DIR ${deps_dir}/${folder} PARENT_SCOPE)
endfunction()

# The dependencies are built with their own warnings left alone.
set(vibrel_deps_options -w -g0 -O2)

# Brotli's decoder: the asset table's data is stored compressed.
vibrel_unpack(brotli_1.0.9.orig.tar.gz f9e8d81d0405ba66d181529af42a3354f838c939095ff99930da6aa9cdf6fe46 brotli-1.0.9)
file(GLOB brotli_sources ${brotli-1.0.9_DIR}/c/common/*.c ${brotli-1.0.9_DIR}/c/dec/*.c)
add_library(vibrel_brotlidec STATIC ${brotli_sources})
target_include_directories(vibrel_brotlidec SYSTEM PUBLIC ${brotli-1.0.9_DIR}/c/include)
target_compile_options(vibrel_brotlidec PRIVATE ${vibrel_deps_options})

# ICU's common library, for the URL parser's domain names (UTS #46 and the
# bidirectional classes). Of ICU's data it needs only the UTS #46 mapping;
# that one file is packed as ICU's common data and linked in under the symbol
# ICU looks for.
vibrel_unpack(icu_72.1.orig.tar.gz a2d2d38217092a7ed56635e34467f92f976b370e20182ad325edea6681a71d68 icu)
set(icu_dir ${icu_DIR}/source)
find_program(VIBREL_ICUPKG icupkg NO_CMAKE_FIND_ROOT_PATH)
if(NOT VIBREL_ICUPKG)
  message(FATAL_ERROR "icupkg is missing (Debian package icu-devtools; scripts/install-deps.sh windows)")
endif()
set(icu_data_package ${deps_dir}/icudata/icudt72l.dat)
set(icu_data_cpp ${deps_dir}/icudata/icudt72l_dat.cpp)
add_custom_command(
  OUTPUT ${icu_data_cpp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${deps_dir}/icudata
  COMMAND ${CMAKE_COMMAND} -E echo uts46.nrm > ${deps_dir}/icudata/items.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${icu_data_package}
  COMMAND ${VIBREL_ICUPKG} -tl -s ${icu_dir}/data/in -a ${deps_dir}/icudata/items.txt new ${icu_data_package}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${icu_data_package} -DOUTPUT=${icu_data_cpp} -DSYMBOL=icudt72_dat
          -DALIGNMENT=16 -P ${PROJECT_SOURCE_DIR}/tools/embed_binary.cmake
  DEPENDS ${icu_dir}/data/in/uts46.nrm ${PROJECT_SOURCE_DIR}/tools/embed_binary.cmake
  COMMENT "Packing ICU's UTS #46 data"
  VERBATIM)
# Only the files those functions need (their closure, as the linker finds it),
# not the whole library: it is most of the build's time otherwise.
set(icu_files
  appendable bmpset bytesinkutil bytestream charstr cmemory cstring edits
  loadednormalizer2impl normalizer2 normalizer2impl patternprops punycode putil
  stringpiece uarrsort ubidi_props uchar ucln_cmn ucmndata ucptrie udata udatamem
  udataswp uhash uinvchar umapfile umutablecptrie umutex unifilt unifunct uniset
  unisetspan unistr uobject ustring ustrtrns utf_impl util utrace utrie2 utrie_swap uts46
  uvector
)
list(TRANSFORM icu_files PREPEND ${icu_dir}/common/)
list(TRANSFORM icu_files APPEND .cpp)
# putil.cpp also holds ICU's default-locale and time-zone lookups, which on
# Windows reach into locale and resource-bundle code; nothing linked here
# calls them. Their two entry points answer "nothing found" instead of
# bringing that code in. (A later use of ICU's locales would link the real
# ones, and the duplicate would stop the link.)
set(icu_unused_cpp ${deps_dir}/icudata/icu_unused_entry_points.cpp)
file(WRITE ${icu_unused_cpp}.new [=[
// Generated by cmake/VibrelWindowsDeps.cmake; do not edit.
#include "unicode/uloc.h"
#include "wintz.h"

U_CAPI const char* U_EXPORT2 uprv_detectWindowsTimeZone() { return nullptr; }

U_CAPI int32_t U_EXPORT2 uloc_canonicalize(const char*, char*, int32_t, UErrorCode* status) {
  if (U_SUCCESS(*status)) *status = U_UNSUPPORTED_ERROR;
  return 0;
}
]=])
file(COPY_FILE ${icu_unused_cpp}.new ${icu_unused_cpp} ONLY_IF_DIFFERENT)
add_library(vibrel_icu STATIC ${icu_files} ${icu_unused_cpp} ${icu_data_cpp})
target_include_directories(vibrel_icu SYSTEM PUBLIC ${icu_dir}/common)
target_compile_definitions(vibrel_icu PUBLIC U_STATIC_IMPLEMENTATION PRIVATE U_COMMON_IMPLEMENTATION)
target_compile_options(vibrel_icu PRIVATE ${vibrel_deps_options})
set_target_properties(vibrel_icu PROPERTIES CXX_STANDARD 17)
target_link_libraries(vibrel_icu PUBLIC advapi32)

# nlohmann json: its headers, from a folder of their own so that the host's
# /usr/include stays off the compiler's path.
find_path(VIBREL_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT VIBREL_NLOHMANN_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp is missing (Debian package nlohmann-json3-dev)")
endif()
file(MAKE_DIRECTORY ${deps_dir}/json/include)
file(CREATE_LINK ${VIBREL_NLOHMANN_JSON_INCLUDE}/nlohmann ${deps_dir}/json/include/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${deps_dir}/json/include)

# GoogleTest, built from Debian's copy of its source.
if(VIBREL_BUILD_TESTS)
  set(VIBREL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source (Debian package googletest)")
  if(NOT EXISTS ${VIBREL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's source is missing from ${VIBREL_GOOGLETEST_SOURCE} (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${VIBREL_GOOGLETEST_SOURCE} ${deps_dir}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Its own CMakeLists.txt names them GTest::gtest, GTest::gmock_main, ...
  foreach(t gtest gtest_main gmock gmock_main)
    target_compile_options(${t} PRIVATE ${vibrel_deps_options})
  endforeach()
endif()

# The WebView2 SDK, restored by name with the .NET client into the build tree.
set(VIBREL_WEBVIEW2_VERSION 1.0.4314.35)
set(webview2_packages ${deps_dir}/webview2)
set(webview2_native ${webview2_packages}/microsoft.web.webview2/${VIBREL_WEBVIEW2_VERSION}/build/native)
if(NOT EXISTS ${webview2_native}/include/WebView2.h)
  find_program(VIBREL_DOTNET dotnet NO_CMAKE_FIND_ROOT_PATH)
  if(VIBREL_DOTNET)
    execute_process(COMMAND ${VIBREL_DOTNET} --version OUTPUT_VARIABLE dotnet_version
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE dotnet_failed)
    string(REGEX MATCH "^[0-9]+" dotnet_major "${dotnet_version}")
    file(WRITE ${webview2_packages}/restore/webview2.csproj
      "<Project Sdk=\"Microsoft.NET.Sdk\">\n"
      "  <PropertyGroup><TargetFramework>net${dotnet_major}.0</TargetFramework></PropertyGroup>\n"
      "  <ItemGroup><PackageReference Include=\"Microsoft.Web.WebView2\" Version=\"${VIBREL_WEBVIEW2_VERSION}\" /></ItemGroup>\n"
      "</Project>\n")
    message(STATUS "Restoring the WebView2 SDK ${VIBREL_WEBVIEW2_VERSION}")
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
              DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
              ${VIBREL_DOTNET} restore ${webview2_packages}/restore/webview2.csproj
              --packages ${webview2_packages}
      RESULT_VARIABLE restore_failed OUTPUT_VARIABLE restore_output ERROR_VARIABLE restore_output)
    if(restore_failed)
      set(webview2_missing "dotnet restore failed:\n${restore_output}")
    endif()
  else()
    set(webview2_missing "dotnet is not installed")
  endif()
endif()
if(EXISTS ${webview2_native}/include/WebView2.h)
  set(VIBREL_WEBVIEW2_SDK_FOUND TRUE)
  set(VIBREL_WEBVIEW2_LOADER_DLL ${webview2_native}/x64/WebView2Loader.dll)
  file(STRINGS ${webview2_native}/include/WebView2EnvironmentOptions.h target_line
       REGEX "#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION")
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+" VIBREL_WEBVIEW2_TARGET_VERSION "${target_line}")
  # WebView2.h asks for "EventToken.h"; MinGW-w64 has it as eventtoken.h.
  file(MAKE_DIRECTORY ${webview2_packages}/forwarding)
  file(WRITE ${webview2_packages}/forwarding/EventToken.h "#include <eventtoken.h>\n")
  add_library(webview2_sdk INTERFACE)
  target_include_directories(webview2_sdk SYSTEM INTERFACE ${webview2_native}/include ${webview2_packages}/forwarding)
  message(STATUS "WebView2 SDK ${VIBREL_WEBVIEW2_VERSION} (target version ${VIBREL_WEBVIEW2_TARGET_VERSION})")
  file(REMOVE ${PROJECT_BINARY_DIR}/webview2-sdk-missing.txt)
else()
  set(VIBREL_WEBVIEW2_SDK_FOUND FALSE)
  set(webview2_note "The WebView2 SDK ${VIBREL_WEBVIEW2_VERSION} could not be restored, so everything "
                    "that needs it is left out of this build: ${webview2_missing}")
  message(WARNING "${webview2_note}")
  # For scripts/test.sh, which says which tests it could not run and why.
  file(WRITE ${PROJECT_BINARY_DIR}/webview2-sdk-missing.txt "${webview2_note}\n")
endif()
