# Shared compile settings and helpers for the project's targets.

add_library(orvanto_options INTERFACE)
target_compile_options(orvanto_options INTERFACE -Wall -Wextra)
# GCC 12 reports -Wrestrict for short string assignments inlined from
# libstdc++ at -O2 (GCC bug 105329, fixed in 13): a false positive.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(orvanto_options INTERFACE -Wno-restrict)
endif()
target_compile_definitions(orvanto_options INTERFACE
  QT_NO_KEYWORDS                 # signals/slots/emit are macros in Qt; keep them out of our names
  QT_NO_CAST_FROM_ASCII          # every 8-bit -> QString conversion is spelled out
  QT_USE_QSTRINGBUILDER
  ORVANTO_VERSION="${PROJECT_VERSION}")

if(ORVANTO_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(orvanto_options INTERFACE ${_san})
  # The sanitizers' data (a descriptor per check and per global) gives a
  # position-independent program some two million relative relocations:
  # about 60 MB of each test program on disk, applied by the loader at every
  # start. Linked at a fixed address the linker resolves them once. The code
  # stays position-independent, as Qt requires. Their debug information is
  # kept compressed: some 30 MB less for each of the sixty programs.
  target_link_options(orvanto_options INTERFACE ${_san} -no-pie -Wl,--compress-debug-sections=zlib)
endif()

# libFuzzer (clang): every library is instrumented for coverage; only the
# fuzz targets link the fuzzer's main().
if(ORVANTO_FUZZ)
  set(_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(orvanto_options INTERFACE ${_fuzz})
  target_link_options(orvanto_options INTERFACE -fsanitize=address,undefined)
endif()

# ORVANTO_TEST_FLAGS: extra compile flags for the test and fuzz programs' own
# sources, after every other flag so that they win. The code they check lives
# in the libraries, which keep the build's flags. scripts/test gives
# "-O0 -g0 -fno-sanitize=undefined": the test programs (GoogleTest's macros)
# then build about four times faster, failures still name their file and
# line, and AddressSanitizer still watches them.
set(ORVANTO_TEST_FLAGS "" CACHE STRING "Extra compile flags for the test and fuzz programs' own sources")
if(ORVANTO_TEST_FLAGS)
  separate_arguments(_program_flags UNIX_COMMAND "${ORVANTO_TEST_FLAGS}")
  target_compile_options(orvanto_options INTERFACE "$<$<BOOL:$<TARGET_PROPERTY:ORVANTO_PROGRAM>>:${_program_flags}>")
endif()

# orvanto_unity(<target>): with ORVANTO_UNITY on, the target's sources are
# compiled in batches (one translation unit per ORVANTO_UNITY_BATCH sources):
# the headers are read and their inline code made once per batch rather than
# once per source, which makes a full build about three times faster. Names
# at file scope (also in unnamed namespaces) must therefore differ between
# the sources of one library or test program.
function(orvanto_unity target)
  if(ORVANTO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANTO_UNITY_BATCH})
    # A fixture in an unnamed namespace of a batched source is no longer in
    # "the main file", which GCC would report for every test made from it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# orvanto_program_flags(<target>): the target is a test or fuzz program,
# whose own sources take ORVANTO_TEST_FLAGS (see above).
function(orvanto_program_flags target)
  set_target_properties(${target} PROPERTIES ORVANTO_PROGRAM ON)
endfunction()

# orvanto_library(<name> [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [AUTOMOC])
# One library per source folder; every .cpp of the folder (not of its
# subfolders) is part of it. Embedded files are added with qt_add_resources
# (which keeps them alive in static libraries).
function(orvanto_library name)
  cmake_parse_arguments(ARG "AUTOMOC" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_sources} ${_headers})
  target_link_libraries(${name} PUBLIC orvanto_options ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  orvanto_unity(${name})
  if(ARG_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# orvanto_test(<name> LIBS ... [GUI] [AUTOMOC]): one GoogleTest program per
# library, made of every .cpp in the calling folder, registered with ctest as
# one test per suite (<name without "test_">.<suite>; cmake/TestSuites.cmake).
# GUI gives it a QApplication (offscreen) instead of a QCoreApplication.
function(orvanto_test name)
  cmake_parse_arguments(ARG "AUTOMOC;GUI" "" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${_sources})
  set(_main orvanto_test_main)
  if(ARG_GUI)
    set(_main orvanto_test_main_gui)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ${_main})
  orvanto_unity(${name})
  orvanto_program_flags(${name})
  # Pictures from outside are drawn by the picture helper the build makes.
  if(TARGET ovpicture)
    add_dependencies(${name} ovpicture)
  endif()
  if(ARG_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  string(REGEX REPLACE "^test_" "" _prefix ${name})
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  file(GENERATE OUTPUT "${_include}" CONTENT
    "include(\"${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake\")\n\
orvanto_ctest_suites(${_prefix} \"$<TARGET_FILE:${name}>\" \"${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.txt\" \"${CMAKE_CURRENT_BINARY_DIR}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()
