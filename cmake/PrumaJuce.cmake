# JUCE's modules are INTERFACE libraries that add their sources to whoever links them, so linking them from
# two of our libraries would compile juce_core twice. Each module is compiled here, once, into one of two
# static libraries, and everything else gets only their headers and definitions:
#   pruma_juce_base (pruma::juce_base): juce_core, juce_audio_basics and juce_dsp with juce_audio_formats,
#     which juce_dsp's module header requires. Nothing that draws. The DSP code links only this, and its
#     include root holds only these four modules, so a GUI header does not even compile there.
#   pruma_juce (pruma::juce): the rest, up to juce_audio_utils, on top of pruma_juce_base.
set(PRUMA_JUCE_BASE_MODULES juce_core juce_audio_basics juce_audio_formats juce_dsp)
set(PRUMA_JUCE_GUI_MODULES
    juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_devices juce_audio_processors juce_audio_utils)

# Fixes to JUCE 7.0.5 itself, made on a copy of the module in the build tree so the installed one stays as
# it is. Each replaces one exact passage, one per module; when a JUCE update no longer has it, configuring
# stops here.
#   juce_core: ChildProcess closes its pipe twice once its output was read (fclose, then close on the same
#     number). In between, another thread may have been given that number, and loses its descriptor: seen
#     as a process killed by SIGPIPE when it was the read end of someone's pipe. JUCE runs gsettings this way
#     when it first opens the display, so every editor start was exposed.
set(PRUMA_JUCE_PATCHED_MODULES)
set(PRUMA_JUCE_PATCHED_ROOT "${PROJECT_BINARY_DIR}/juce-patched")

function(pruma_patch_juce_module module file old new)
    get_target_property(modulePath juce::${module} INTERFACE_JUCE_MODULE_PATH)
    set(copy "${PRUMA_JUCE_PATCHED_ROOT}/${module}")
    # Unchanged files keep their time stamps, so a new configure does not rebuild the module.
    file(COPY "${modulePath}/${module}" DESTINATION "${PRUMA_JUCE_PATCHED_ROOT}" PATTERN "${file}" EXCLUDE)
    file(READ "${modulePath}/${module}/${file}" text)
    string(FIND "${text}" "${old}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${module}/${file} no longer holds the passage our fix replaces: "
                            "check whether this JUCE still needs it")
    endif()
    string(REPLACE "${old}" "${new}" text "${text}")
    file(WRITE "${copy}/${file}.new" "${text}")
    file(COPY_FILE "${copy}/${file}.new" "${copy}/${file}" ONLY_IF_DIFFERENT)
    file(REMOVE "${copy}/${file}.new")
    set(PRUMA_JUCE_PATCHED_MODULES ${PRUMA_JUCE_PATCHED_MODULES} ${module} PARENT_SCOPE)
endfunction()

pruma_patch_juce_module(juce_core native/juce_posix_SharedCode.h
"        if (readHandle != nullptr)
            fclose (readHandle);

        if (pipeHandle != 0)
            close (pipeHandle);"
"        // fclose has closed pipeHandle already.
        if (readHandle != nullptr)
            fclose (readHandle);
        else if (pipeHandle != 0)
            close (pipeHandle);")

# pruma_compile_juce_modules(<target> <modules...>)
# Compiles the modules' own sources into target, with their definitions, include paths and system
# libraries, but not the sources of the modules they depend on: those are compiled in their own library.
function(pruma_compile_juce_modules target)
    foreach(module IN LISTS ARGN)
        get_target_property(sources juce::${module} INTERFACE_SOURCES)
        if(module IN_LIST PRUMA_JUCE_PATCHED_MODULES)
            get_target_property(modulePath juce::${module} INTERFACE_JUCE_MODULE_PATH)
            string(REPLACE "${modulePath}/${module}/" "${PRUMA_JUCE_PATCHED_ROOT}/${module}/" sources "${sources}")
            string(FIND "${sources}" "${PRUMA_JUCE_PATCHED_ROOT}/" at)
            if(at EQUAL -1)
                message(FATAL_ERROR "${module}'s sources are no longer under ${modulePath}: its fixes would be lost")
            endif()
        endif()
        get_target_property(definitions juce::${module} INTERFACE_COMPILE_DEFINITIONS)
        get_target_property(includes juce::${module} INTERFACE_INCLUDE_DIRECTORIES)
        get_target_property(libraries juce::${module} INTERFACE_LINK_LIBRARIES)
        target_sources(${target} PRIVATE ${sources})
        target_compile_definitions(${target} PUBLIC ${definitions})
        target_include_directories(${target} SYSTEM PRIVATE ${includes})
        foreach(library IN LISTS libraries)
            if(NOT TARGET ${library})
                target_link_libraries(${target} PUBLIC ${library})   # z, rt, dl, pthread
                continue()
            endif()
            get_target_property(dependencyPath ${library} INTERFACE_JUCE_MODULE_PATH)
            if(NOT dependencyPath)
                target_link_libraries(${target} PUBLIC ${library})   # pkg-config and SDK header targets
            elseif(NOT library IN_LIST PRUMA_JUCE_BASE_MODULES AND NOT library IN_LIST PRUMA_JUCE_GUI_MODULES)
                message(FATAL_ERROR "${module} needs the JUCE module ${library}, which is compiled nowhere")
            endif()
        endforeach()
    endforeach()
endfunction()

#==============================================================================
add_library(pruma_juce_base STATIC)
pruma_compile_juce_modules(pruma_juce_base ${PRUMA_JUCE_BASE_MODULES})
target_link_libraries(pruma_juce_base
    PRIVATE juce::juce_recommended_config_flags
    PUBLIC juce::pkgconfig_JUCE_CURL_LINUX_DEPS)

# The configuration of every module, for both libraries and all our code alike.
target_compile_definitions(pruma_juce_base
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
        # A build with tests is a test build: assertions stay live in Release and go to juce::Logger, where
        # the test runner turns them into failures. The plug-in we ship is built without tests, without them.
        $<$<BOOL:${PRUMA_BUILD_TESTS}>:JUCE_LOG_ASSERTIONS=1>
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # The audio thread runs with flush-to-zero on; snapping filter states at block ends would make the
        # output depend on where a host splits its blocks.
        JUCE_DSP_ENABLE_SNAP_TO_ZERO=0
        # JUCE is compiled here without the plug-in defines, so JACK would call us "JUCEJack".
        JUCE_JACK_CLIENT_NAME="${PRUMA_PRODUCT_NAME}")

# Consumers see the four modules through links of their own, not the folder that holds every module.
set(baseModuleRoot "${PROJECT_BINARY_DIR}/include/pruma_juce_base")
file(REMOVE_RECURSE "${baseModuleRoot}")
file(MAKE_DIRECTORY "${baseModuleRoot}")
foreach(module IN LISTS PRUMA_JUCE_BASE_MODULES)
    get_target_property(modulePath juce::${module} INTERFACE_JUCE_MODULE_PATH)
    file(CREATE_LINK "${modulePath}/${module}" "${baseModuleRoot}/${module}" SYMBOLIC)
endforeach()
target_include_directories(pruma_juce_base SYSTEM INTERFACE "${baseModuleRoot}")
add_library(pruma::juce_base ALIAS pruma_juce_base)

#==============================================================================
add_library(pruma_juce STATIC)
pruma_compile_juce_modules(pruma_juce ${PRUMA_JUCE_GUI_MODULES})
target_link_libraries(pruma_juce
    PRIVATE juce::juce_recommended_config_flags
    PUBLIC pruma::juce_base juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
get_target_property(guiModulePath juce::juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
target_include_directories(pruma_juce SYSTEM PUBLIC "${guiModulePath}")
add_library(pruma::juce ALIAS pruma_juce)
