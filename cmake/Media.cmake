# Media tools: make_test_video writes the small WebM the media tests play
# (assets/Test/grey_ramp.webm, committed). Regenerate with
#   ninja -C build make_test_video && build/make_test_video
add_executable(make_test_video ${CMAKE_SOURCE_DIR}/tools/media/MakeTestVideo.cpp)
target_link_libraries(make_test_video PRIVATE gf_flags PkgConfig::FFMPEG)
