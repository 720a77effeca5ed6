# Asset baking: gf_bake draws every sprite and synthesizes every sound from the small text
# sources in art/ into ${CMAKE_BINARY_DIR}/assets at their resource paths. Nothing it writes is
# committed. The bake re-runs only when the baker or a source changes; regenerate by hand with
#   cmake --build <build dir> --target assets
# The game and every test depend on it, so a fresh build always has its assets.

file(GLOB GF_BAKE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/bake/*.cpp)
list(REMOVE_ITEM GF_BAKE_SOURCES ${CMAKE_SOURCE_DIR}/tools/bake/main.cpp)
add_library(gf_bake_lib STATIC ${GF_BAKE_SOURCES})
target_include_directories(gf_bake_lib PUBLIC ${CMAKE_SOURCE_DIR}/tools/bake)
target_link_libraries(gf_bake_lib PUBLIC PkgConfig::PNG PkgConfig::VORBIS Threads::Threads)
target_compile_options(gf_bake_lib PRIVATE -Wall -Wextra -Wno-unused-parameter)
if(GF_WERROR)
    target_compile_options(gf_bake_lib PRIVATE -Werror)
endif()
# The bake runs on every fresh build (and in CI): keep it optimised even in Debug builds.
target_compile_options(gf_bake_lib PRIVATE -O2)

add_executable(gf_bake ${CMAKE_SOURCE_DIR}/tools/bake/main.cpp)
target_link_libraries(gf_bake PRIVATE gf_bake_lib)
target_compile_options(gf_bake PRIVATE -Wall -Wextra)

file(GLOB_RECURSE GF_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/art/*.txt)
set(GF_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
set(GF_BAKE_STAMP ${GF_ASSETS_DIR}/bake-manifest.txt)
add_custom_command(
    OUTPUT ${GF_BAKE_STAMP}
    COMMAND gf_bake --art ${CMAKE_SOURCE_DIR}/art --out ${GF_ASSETS_DIR}
    DEPENDS gf_bake ${GF_ART_SOURCES}
    COMMENT "Baking sprites and sounds from art/ into assets/"
    VERBATIM)
add_custom_target(assets ALL DEPENDS ${GF_BAKE_STAMP})

# Everything that loads assets waits for them: the game, the tests and the benchmarks.
get_property(GF_ALL_TARGETS DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
foreach(t IN LISTS GF_ALL_TARGETS)
    if(t STREQUAL "gloopfall" OR t MATCHES "^test_" OR t MATCHES "^bench_")
        add_dependencies(${t} assets)
    endif()
endforeach()

# The baker's own tests link its library to check sources and outputs directly.
if(TARGET test_tools)
    target_link_libraries(test_tools PRIVATE gf_bake_lib)
    target_compile_definitions(test_tools PRIVATE GF_ASSETS_DIR="${GF_ASSETS_DIR}")
endif()

# Contact sheets for looking at a set: cmake --build <dir> --target contact_sheet_<Env>
foreach(env Grass Ice Lava Space Secret)
    add_custom_target(contact_sheet_${env}
        COMMAND gf_bake --art ${CMAKE_SOURCE_DIR}/art --contact-sheet ${env} ${CMAKE_BINARY_DIR}/contact_sheet_${env}.png
        DEPENDS gf_bake
        COMMENT "Contact sheet of ${env} -> ${CMAKE_BINARY_DIR}/contact_sheet_${env}.png"
        VERBATIM)
endforeach()
