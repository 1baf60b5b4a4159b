# One INTERFACE target that every library, program and test links: language
# standard, warnings and Qt's strictness defines in one place.
add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_20)
target_compile_options(project_options INTERFACE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(project_options INTERFACE
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER)
target_include_directories(project_options INTERFACE ${PROJECT_SOURCE_DIR})
if(SIGN_FUZZ)
    # Coverage for the fuzzer in every library; the targets link libFuzzer.
    set(SIGN_SANITIZE ON)
    target_compile_options(project_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(SIGN_SANITIZE)
    target_compile_options(project_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

# sign_add_library(NAME SOURCES ... LIBS ...): a static library of one module.
function(sign_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC project_options ${ARG_LIBS})
endfunction()
