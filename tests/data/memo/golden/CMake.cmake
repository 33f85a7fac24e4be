# Builds the demo library and its tests.
cmake_minimum_required(VERSION 3.20)
project(Demo VERSION 1.2.3 LANGUAGES CXX)

#[[ A bracket comment
    over two rows ]]
option(DEMO_TESTS "Build the \"demo\" tests" ON)
set(SOURCES src/a.cpp src/b.cpp)

add_library(demo STATIC ${SOURCES})
target_compile_definitions(demo PRIVATE DEMO_LEVEL=2 $<$<CONFIG:Debug>:DEMO_DEBUG>)
target_include_directories(demo PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include")

if(DEMO_TESTS AND NOT DEFINED ENV{CI})
  message(STATUS "Home: $ENV{HOME}")
  foreach(name IN LISTS SOURCES)
    add_test(NAME ${name} COMMAND demo_tests ${name})
  endforeach()
endif()
