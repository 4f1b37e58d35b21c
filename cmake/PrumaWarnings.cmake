option(PRUMA_WERROR "Treat warnings in our own code as errors" ON)   # before the genex that reads it
option(PRUMA_SANITIZE "AddressSanitizer + UndefinedBehaviorSanitizer build" OFF)

add_library(pruma_warnings INTERFACE)
target_compile_options(pruma_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wconversion -Wsign-conversion -Wno-missing-field-initializers
    $<$<BOOL:${PRUMA_WERROR}>:-Werror>)
add_library(pruma::warnings ALIAS pruma_warnings)

if(PRUMA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
