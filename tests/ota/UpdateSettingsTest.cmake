# cmake -DSOURCE_DIR=... -DWORK_DIR=... -P UpdateSettingsTest.cmake
#
# A build for a real update server must not configure without the publisher's
# key. Refusals configure the whole project: the check runs before project(),
# so each costs no compiler probing. Acceptances run the check alone, since a
# full configure would cost more than this whole test should.

cmake_minimum_required(VERSION 3.25)

set(good_key "O2onvM62pC1io6jQKm8Nc2UyFXcd4kOmOGBXjJ9lLWg=")
set(test_key "ebVWLo/mVPlAeLES6KmLp5AfhTrmlb7X4OORC60ElmQ=")
set(refusals
    "https://x.example||VAVU_UPDATE_PUBLIC_KEY is empty"
    "https://x.example/updates/||VAVU_UPDATE_PUBLIC_KEY is empty"
    "https://updates.va-vu.invalid.example.org||VAVU_UPDATE_PUBLIC_KEY is empty"
    "https://x.example?.invalid||VAVU_UPDATE_PUBLIC_KEY is empty"
    "https://x.example|${test_key}|the tests' key"
    "https://x.example|abc|is not an Ed25519 public key"
    "https://x.example|AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB=|is not an Ed25519 public key"
    "https://x.example|${good_key}AAAA|is not an Ed25519 public key"
    "https://updates.va-vu.invalid|O2onvM62pC1io6jQKm8Nc2UyFXcd4kOmOGBXjJ9lLWg|is not an Ed25519 public key")
set(acceptances
    "https://updates.va-vu.invalid|"
    "https://updates.va-vu.invalid|${test_key}"
    "https://test.invalid:8443/base|"
    "https://x.example|${good_key}")

set(failures "")
foreach(case IN LISTS refusals)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 url)
  list(GET parts 1 key)
  list(GET parts 2 expected)
  file(REMOVE_RECURSE "${WORK_DIR}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}"
            "-DVAVU_UPDATE_BASE_URL=${url}" "-DVAVU_UPDATE_PUBLIC_KEY=${key}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(result EQUAL 0 OR NOT output MATCHES "${expected}")
    string(APPEND failures "\n  '${url}' key '${key}' configured (status ${result}) "
                           "without '${expected}': ${output}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")

foreach(case IN LISTS acceptances)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 url)
  list(LENGTH parts count)
  set(key "")
  if(count GREATER 1)
    list(GET parts 1 key)
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DVAVU_UPDATE_BASE_URL=${url}" "-DVAVU_UPDATE_PUBLIC_KEY=${key}"
            -P "${SOURCE_DIR}/cmake/UpdateServer.cmake"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(APPEND failures "\n  '${url}' key '${key}' refused: ${output}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "update settings check:${failures}")
endif()
message(STATUS "update settings check: all cases as expected")
