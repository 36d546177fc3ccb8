# Tests of the sound service.
sonivue_test(sound_service_tests unit
  SOURCES wave_source_test.cpp sample_decoder_test.cpp in_memory_sound_service_test.cpp
  LIBS sound_service wave_builder)
