# The compressor's logic: records, output paths and the compression pipeline over the codec, with
# no UI (Qt Core and Concurrent only), so that the sanitizer build can build and test it beside
# the codec.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Concurrent)

file(GLOB_RECURSE PELMORA_LOGIC_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/src/logic/*.cpp ${CMAKE_CURRENT_LIST_DIR}/src/logic/*.h)
add_library(pelmora_logic STATIC ${PELMORA_LOGIC_SOURCES})
target_include_directories(pelmora_logic PUBLIC ${CMAKE_CURRENT_LIST_DIR}/src)
target_link_libraries(pelmora_logic PUBLIC codec Qt6::Core Qt6::Concurrent)
pm_warnings(pelmora_logic)
pm_unity_by_folder(pelmora_logic)

if(PM_TESTS)
    file(GLOB PELMORA_LOGIC_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/logic/*.cpp)
    add_executable(pelmora_logic_tests ${PELMORA_LOGIC_TESTS})
    target_link_libraries(pelmora_logic_tests PRIVATE pelmora_logic codec_test_support
        GTest::gtest GTest::gtest_main)
    pm_warnings(pelmora_logic_tests)
    pm_test_code(pelmora_logic_tests)
    pm_unity_by_folder(pelmora_logic_tests)
    gtest_discover_tests(pelmora_logic_tests DISCOVERY_TIMEOUT 60)
endif()
