# Warnings and sanitizers for the project's own targets only (never global flags:
# third-party headers such as QCustomPlot's must not be affected).
function(quorrin_target_settings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(QUORRIN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # Bit-exact IEEE arithmetic: no contraction into fused multiply-adds.
    target_compile_options(${target} PRIVATE -ffp-contract=off)
endfunction()

if(QUORRIN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
