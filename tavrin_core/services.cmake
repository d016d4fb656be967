# The frame's settings services: plain C++ over Qt Core and nlohmann-json, with no UI, so that the
# sanitizer build can build and test them beside the codec.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
find_package(nlohmann_json 3 REQUIRED)

file(GLOB_RECURSE TAVRIN_SERVICES_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/src/services/*.cpp ${CMAKE_CURRENT_LIST_DIR}/src/services/*.h)
add_library(tavrin_services STATIC ${TAVRIN_SERVICES_SOURCES})
target_include_directories(tavrin_services PUBLIC ${CMAKE_CURRENT_LIST_DIR}/src)
target_link_libraries(tavrin_services PUBLIC Qt6::Core nlohmann_json::nlohmann_json)
pm_warnings(tavrin_services)
pm_unity_by_folder(tavrin_services)

if(PM_TESTS)
    file(GLOB TAVRIN_SERVICES_TESTS CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_LIST_DIR}/tests/services/*.cpp)
    add_executable(tavrin_services_tests ${TAVRIN_SERVICES_TESTS})
    target_include_directories(tavrin_services_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
    target_link_libraries(tavrin_services_tests PRIVATE tavrin_services GTest::gtest
        GTest::gtest_main)
    pm_warnings(tavrin_services_tests)
    pm_test_code(tavrin_services_tests)
    gtest_discover_tests(tavrin_services_tests DISCOVERY_TIMEOUT 60)
endif()
