# Every JUCE module is compiled here and only here: the modules are INTERFACE libraries that add their
# sources to whoever links them, so linking them from two of our libraries would compile juce_core twice.
# Their definitions and include paths are re-exported so every target sees the same JUCE configuration.
add_library(pruma_juce STATIC)
target_link_libraries(pruma_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_devices
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_recommended_config_flags
    PUBLIC
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS)

target_compile_definitions(pruma_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_JACK=1
        JUCE_ALSA=1
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        # Assertions stay live in Release and go to juce::Logger, where the test runner turns them into failures.
        JUCE_LOG_ASSERTIONS=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # The audio thread runs with flush-to-zero on; snapping filter states at block ends would make the
        # output depend on where a host splits its blocks.
        JUCE_DSP_ENABLE_SNAP_TO_ZERO=0
        # JUCE is compiled here without the plug-in defines, so JACK would call us "JUCEJack".
        JUCE_JACK_CLIENT_NAME="${PRUMA_PRODUCT_NAME}"
    INTERFACE
        $<TARGET_PROPERTY:pruma_juce,COMPILE_DEFINITIONS>)
target_include_directories(pruma_juce SYSTEM INTERFACE $<TARGET_PROPERTY:pruma_juce,INCLUDE_DIRECTORIES>)
set_target_properties(pruma_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(pruma::juce ALIAS pruma_juce)
