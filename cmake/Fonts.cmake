# Fonts the UI text renderer loads at run time, copied from the Debian font packages into
# ${GF_BUILD_DIR}/assets/Fonts/ together with their licence texts (SIL Open Font Licence).
# Font files are never committed: the packages are build dependencies (scripts/debian-packages.txt).
#   Fonts/NotoSans-Regular.ttf, NotoSans-Bold.ttf   Latin and Cyrillic (fonts-noto-core)
#   Fonts/NotoSansArabic-Regular.ttf, -Bold.ttf      Arabic (fonts-noto-core)
#   Fonts/Comfortaa-Regular.ttf, Comfortaa-Bold.ttf  the display face for titles (fonts-comfortaa)

set(GF_FONT_DIR ${CMAKE_BINARY_DIR}/assets/Fonts)
set(GF_FONT_SOURCES
    /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
    /usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
    /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf
    /usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf
    /usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf
    /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf)
set(GF_FONT_LICENCES
    /usr/share/doc/fonts-noto-core/copyright=LICENSE-Noto.txt
    /usr/share/doc/fonts-comfortaa/copyright=LICENSE-Comfortaa.txt)

set(GF_FONT_OUTPUTS "")
foreach(src IN LISTS GF_FONT_SOURCES)
    if(NOT EXISTS ${src})
        message(FATAL_ERROR "Font ${src} is missing: install fonts-noto-core and fonts-comfortaa")
    endif()
    get_filename_component(name ${src} NAME)
    add_custom_command(OUTPUT ${GF_FONT_DIR}/${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${GF_FONT_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${GF_FONT_DIR}/${name}
        DEPENDS ${src}
        COMMENT "Copying font ${name}")
    list(APPEND GF_FONT_OUTPUTS ${GF_FONT_DIR}/${name})
endforeach()
foreach(pair IN LISTS GF_FONT_LICENCES)
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 src)
    list(GET parts 1 name)
    add_custom_command(OUTPUT ${GF_FONT_DIR}/${name}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${GF_FONT_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${GF_FONT_DIR}/${name}
        DEPENDS ${src}
        COMMENT "Copying font licence ${name}")
    list(APPEND GF_FONT_OUTPUTS ${GF_FONT_DIR}/${name})
endforeach()

add_custom_target(gf_fonts ALL DEPENDS ${GF_FONT_OUTPUTS})
# Everything that draws text needs the fonts beside it before it runs.
foreach(target IN ITEMS gloopfall test_platform_ui bench_UIBench)
    if(TARGET ${target})
        add_dependencies(${target} gf_fonts)
    endif()
endforeach()
