option(PRUMA_WERROR "Treat warnings in our own code as errors" ON)   # before the genex that reads it
set(PRUMA_SANITIZE OFF CACHE STRING
    "ON: AddressSanitizer + UndefinedBehaviorSanitizer build; thread: ThreadSanitizer build; OFF: none")
set_property(CACHE PRUMA_SANITIZE PROPERTY STRINGS OFF ON thread)

add_library(pruma_warnings INTERFACE)
target_compile_options(pruma_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wconversion -Wsign-conversion -Wno-missing-field-initializers
    $<$<BOOL:${PRUMA_WERROR}>:-Werror>)
add_library(pruma::warnings ALIAS pruma_warnings)

# A sanitizer report needs only line tables; full debug info in every statically linked test made the
# address build several gigabytes, more than a CI disk always has to spare.
if(PRUMA_SANITIZE)
    add_compile_options(-g1)
endif()
if(PRUMA_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(PRUMA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
