# The localization tests and benchmark lay Arabic and Latin texts out with the UI kit's Text,
# which needs the fonts copied into the build's assets before they run.
foreach(target IN ITEMS test_localization bench_LocalizationBench)
    if(TARGET ${target} AND TARGET gf_fonts)
        add_dependencies(${target} gf_fonts)
    endif()
endforeach()
