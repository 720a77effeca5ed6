# Localized assets, made at build time into ${GF_BUILD_DIR}/assets (nothing here is committed):
#   Audio/LocalizedVO/<code>/<clip>.ogg   the announcer, one clip per line of art/voices/lines.json,
#                                         spoken by espeak-ng and given its cartoon voice by gf_voices
#   LocalizedTextures/<code>/<name>.png   the countdown pictures of art/countdown/pictures.json,
#                                         drawn by gf_countdown_pictures with the game's fonts
# Each step re-runs only when its script or its tool changes. By hand:
#   cmake --build <build dir> --target localized_voices localized_pictures

set(GF_LOCALIZED_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)

# ---- voices ----------------------------------------------------------------------------------
file(GLOB GF_VOICES_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/voices/*.cpp)
list(REMOVE_ITEM GF_VOICES_SOURCES ${CMAKE_SOURCE_DIR}/tools/voices/main.cpp)
add_library(gf_voices_lib STATIC ${GF_VOICES_SOURCES})
target_include_directories(gf_voices_lib PUBLIC ${CMAKE_SOURCE_DIR}/tools/voices)
target_link_libraries(gf_voices_lib PUBLIC gf_bake_lib nlohmann_json::nlohmann_json Threads::Threads)
target_compile_options(gf_voices_lib PRIVATE -Wall -Wextra -O2)
if(GF_WERROR)
    target_compile_options(gf_voices_lib PRIVATE -Werror)
endif()
add_executable(gf_voices ${CMAKE_SOURCE_DIR}/tools/voices/main.cpp)
target_link_libraries(gf_voices PRIVATE gf_voices_lib)
target_compile_options(gf_voices PRIVATE -Wall -Wextra)

find_program(GF_ESPEAK_NG espeak-ng)
set(GF_VOICES_SCRIPT ${CMAKE_SOURCE_DIR}/art/voices/lines.json)
set(GF_VOICES_STAMP ${GF_LOCALIZED_ASSETS_DIR}/Audio/LocalizedVO/voices-manifest.txt)
if(GF_ESPEAK_NG)
    add_custom_command(
        OUTPUT ${GF_VOICES_STAMP}
        COMMAND gf_voices --script ${GF_VOICES_SCRIPT} --out ${GF_LOCALIZED_ASSETS_DIR}
                --work ${CMAKE_BINARY_DIR}/voices-work --espeak ${GF_ESPEAK_NG}
        DEPENDS gf_voices ${GF_VOICES_SCRIPT}
        COMMENT "Speaking the announcer's lines in every language"
        VERBATIM)
    add_custom_target(localized_voices ALL DEPENDS ${GF_VOICES_STAMP})
else()
    # The game runs without them (every voice line is optional); the asset tests will say so.
    message(WARNING "espeak-ng not found: the announcer's voices are not built (install espeak-ng)")
    add_custom_target(localized_voices)
endif()

# ---- countdown pictures --------------------------------------------------------------------
# Drawn with the engine's own text layout (shaping, bidi, font fallback), so the tool links the
# engine's platform and UI libraries; it needs the fonts copied into assets/Fonts first.
file(GLOB GF_COUNTDOWN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/countdown/*.cpp)
list(REMOVE_ITEM GF_COUNTDOWN_SOURCES ${CMAKE_SOURCE_DIR}/tools/countdown/main.cpp)
add_library(gf_countdown_lib STATIC ${GF_COUNTDOWN_SOURCES})
target_include_directories(gf_countdown_lib PUBLIC ${CMAKE_SOURCE_DIR}/tools/countdown)
target_link_libraries(gf_countdown_lib PUBLIC gf_bake_lib gf_deps)
target_compile_options(gf_countdown_lib PRIVATE -Wall -Wextra -O2)
if(GF_WERROR)
    target_compile_options(gf_countdown_lib PRIVATE -Werror)
endif()
# The engine libraries come in at the executable (the tests bring their own through gf_game).
add_executable(gf_countdown_pictures ${CMAKE_SOURCE_DIR}/tools/countdown/main.cpp)
target_link_libraries(gf_countdown_pictures PRIVATE gf_countdown_lib "$<LINK_GROUP:RESCAN,gf_platform_ui,gf_platform>")

set(GF_PICTURES_SCRIPT ${CMAKE_SOURCE_DIR}/art/countdown/pictures.json)
set(GF_PICTURES_STAMP ${GF_LOCALIZED_ASSETS_DIR}/LocalizedTextures/pictures-manifest.txt)
add_custom_command(
    OUTPUT ${GF_PICTURES_STAMP}
    COMMAND gf_countdown_pictures --script ${GF_PICTURES_SCRIPT} --common ${CMAKE_SOURCE_DIR}/art/common.txt
            --fonts ${GF_LOCALIZED_ASSETS_DIR}/Fonts --out ${GF_LOCALIZED_ASSETS_DIR}
    DEPENDS gf_countdown_pictures ${GF_PICTURES_SCRIPT} ${CMAKE_SOURCE_DIR}/art/common.txt ${GF_FONT_OUTPUTS}
    COMMENT "Drawing the countdown pictures in every language"
    VERBATIM)
add_custom_target(localized_pictures ALL DEPENDS ${GF_PICTURES_STAMP})
add_dependencies(localized_pictures gf_fonts)

# ---- wiring ----------------------------------------------------------------------------------
get_property(GF_LOCALIZED_TARGETS DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
foreach(t IN LISTS GF_LOCALIZED_TARGETS)
    if(t STREQUAL "gloopfall" OR t MATCHES "^test_" OR t MATCHES "^bench_")
        add_dependencies(${t} localized_voices localized_pictures)
    endif()
endforeach()
if(TARGET test_tools)
    target_link_libraries(test_tools PRIVATE gf_voices_lib gf_countdown_lib)
endif()
