# Shared settings for the project's own targets.

if(QV_SANITIZE)
  # vptr checks misfire on types from the (uninstrumented) Qt libraries.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings as errors for our own code only; third-party headers come in as system includes.
function(qv_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  target_compile_definitions(${target} PRIVATE QT_NO_URL_CAST_FROM_STRING)
endfunction()

# Globs with CONFIGURE_DEPENDS. AUTOMOC does not notice that a glob found a new file (its step depends
# only on the files it already scanned), so when a glob's result changes, the automoc stamps of this
# folder's targets are removed and the new header or test file gets its moc on the same build.
function(qv_glob out mode)
  file(${mode} found CONFIGURE_DEPENDS ${ARGN})
  string(MD5 key "${ARGN}")
  set(listing "${CMAKE_BINARY_DIR}/globs/${key}.txt")
  set(previous "")
  if(EXISTS "${listing}")
    file(READ "${listing}" previous)
  endif()
  if(NOT previous STREQUAL "${found}")
    file(WRITE "${listing}" "${found}")
    file(GLOB stamps "${CMAKE_CURRENT_BINARY_DIR}/*_autogen/timestamp")
    if(stamps)
      file(REMOVE ${stamps})
    endif()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Collects the sources of one library below `dir`, so that a new area only adds files.
function(qv_glob_sources out dir)
  qv_glob(found GLOB_RECURSE "${dir}/*.cpp" "${dir}/*.h")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(QV_PCH_QT_CORE
    <algorithm> <functional> <memory> <optional> <vector> <variant> <chrono>
    <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QHash>
    <QtCore/QDateTime> <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QJsonArray>
    <QtCore/QUrl> <qcoro/qcorotask.h>)
set(QV_PCH_QT_WIDGETS <QtGui/QPainter> <QtGui/QColor> <QtGui/QFont> <QtWidgets/QWidget> <QtWidgets/QLabel>
    <QtWidgets/QBoxLayout>)

# One test executable per area: every <Name>Test.cpp in `dir` holds a QtTest class named
# <Name>Test; each class becomes a CTest test of its own, run as `<exe> <Class>`.
function(qv_add_test_area area dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  qv_glob(test_sources GLOB "${dir}/*Test.cpp")
  qv_glob(extra_sources GLOB "${dir}/*.h" "${dir}/fixtures/*.cpp")
  if(NOT test_sources)
    return()
  endif()
  string(REPLACE "/" "_" exe "tst_${area}")
  add_executable(${exe} ${test_sources} ${extra_sources})
  qv_target_defaults(${exe})
  # Every area can read the built-in resources (the sample report among them).
  target_link_libraries(${exe} PRIVATE qv_test_support quorvel_resources ${ARG_LIBS})
  target_precompile_headers(${exe} REUSE_FROM qv_test_support)
  foreach(src ${test_sources})
    get_filename_component(cls "${src}" NAME_WE)
    add_test(NAME "${area}/${cls}" COMMAND ${exe} ${cls})
    set_tests_properties("${area}/${cls}" PROPERTIES TIMEOUT 300 LABELS "${area}")
  endforeach()
endfunction()

# The stand-in of the online service (tests/support/StandInService), shared by the tests, the
# benchmarks and the runnable stand-in tool. The HTTP server's compile definitions stay in this
# library, away from the precompiled headers.
function(qv_require_standin)
  if(TARGET qv_standin)
    return()
  endif()
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
  add_library(qv_standin STATIC "${PROJECT_SOURCE_DIR}/tests/support/StandInService.cpp")
  qv_target_defaults(qv_standin)
  target_include_directories(qv_standin PUBLIC "${PROJECT_SOURCE_DIR}/tests/support")
  target_link_libraries(qv_standin PUBLIC Qt6::Core PRIVATE PkgConfig::HTTPLIB)
endfunction()

# The reads and accounts of the runnable stand-in service (tools/standin-service), also used by the
# end-to-end tests, which install the same routes on their own stand-in service.
function(qv_require_standin_reads)
  if(TARGET qv_standin_reads)
    return()
  endif()
  qv_require_standin()
  set(dir "${PROJECT_SOURCE_DIR}/tools/standin-service")
  add_library(qv_standin_reads STATIC "${dir}/StandInAccounts.cpp" "${dir}/StandInAccounts.h"
                                      "${dir}/StandInReads.cpp" "${dir}/StandInReads.h"
                                      "${dir}/StandInTranscript.cpp" "${dir}/StandInTranscript.h"
                                      "${dir}/StandInInsights.cpp" "${dir}/StandInInsights.h")
  qv_target_defaults(qv_standin_reads)
  target_include_directories(qv_standin_reads PUBLIC "${dir}")
  target_link_libraries(qv_standin_reads PUBLIC qv_standin Qt6::Core)
endfunction()

# Builders of chat.db-shaped databases, message body blobs and .emlx files
# (tests/support/SourceFixtures), shared by the tests and the fixture Library tool.
function(qv_require_source_fixtures)
  if(TARGET qv_source_fixtures)
    return()
  endif()
  find_package(SQLite3 REQUIRED)
  add_library(qv_source_fixtures STATIC "${PROJECT_SOURCE_DIR}/tests/support/SourceFixtures.cpp"
                                        "${PROJECT_SOURCE_DIR}/tests/support/SourceFixtures.h")
  qv_target_defaults(qv_source_fixtures)
  target_include_directories(qv_source_fixtures PUBLIC "${PROJECT_SOURCE_DIR}/tests/support")
  target_link_libraries(qv_source_fixtures PUBLIC Qt6::Core PRIVATE SQLite::SQLite3)
endfunction()

# The large report's generator (tools/large-report), shared by its tool and the benchmarks, which
# make the report at run time rather than keep a file of many megabytes.
function(qv_require_large_report)
  if(TARGET qv_large_report_lib)
    return()
  endif()
  set(dir "${PROJECT_SOURCE_DIR}/tools/large-report")
  add_library(qv_large_report_lib STATIC "${dir}/LargeReport.cpp" "${dir}/LargeReport.h")
  qv_target_defaults(qv_large_report_lib)
  target_include_directories(qv_large_report_lib PUBLIC "${dir}")
  target_link_libraries(qv_large_report_lib PUBLIC Qt6::Core)
endfunction()

# Helpers of the tests that upload (tests/support/JobsFixtures, UploadServiceScript): files with known
# bytes, a recorder of upload phases, event-stream frames and a scripted chunked-upload service, shared
# by the job-protocol tests and the analysis tests that run a read through them.
function(qv_require_jobs_fixtures)
  if(TARGET qv_jobs_fixtures)
    return()
  endif()
  qv_require_standin()
  set(dir "${PROJECT_SOURCE_DIR}/tests/support")
  add_library(qv_jobs_fixtures STATIC "${dir}/JobsFixtures.cpp" "${dir}/JobsFixtures.h"
                                      "${dir}/UploadServiceScript.cpp" "${dir}/UploadServiceScript.h")
  qv_target_defaults(qv_jobs_fixtures)
  target_include_directories(qv_jobs_fixtures PUBLIC "${dir}")
  target_link_libraries(qv_jobs_fixtures PUBLIC qv_standin quorvel_core Qt6::Core)
endfunction()
