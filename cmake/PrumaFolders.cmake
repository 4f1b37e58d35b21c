# pruma_publish_headers(<target>)
# A target publishes its own headers and nothing else, each under its path from the repository root:
# code includes "uikit/glass/Colours.h" and finds it only when it links plexa4_glass. The include root is a
# tree of links in the build folder, so a folder's neighbours (and its parent) stay out of sight and an
# include against the layering fails to compile. Every header must be listed in its target's sources.
function(pruma_publish_headers target)
    set(root "${PROJECT_BINARY_DIR}/include/${target}")
    file(REMOVE_RECURSE "${root}")
    get_target_property(sources ${target} SOURCES)
    get_target_property(sourceDir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.h$")
            continue()
        endif()
        get_filename_component(header "${source}" ABSOLUTE BASE_DIR "${sourceDir}")
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${header}")
        if(relative MATCHES "^\\.\\./")
            continue()   # generated in the build folder: published by the target itself
        endif()
        get_filename_component(relativeDir "${relative}" DIRECTORY)
        file(MAKE_DIRECTORY "${root}/${relativeDir}")
        file(CREATE_LINK "${header}" "${root}/${relative}" SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()
