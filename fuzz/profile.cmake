zuf_fuzz(profile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/profile/fuzz_profile.cpp DEPS platform)
