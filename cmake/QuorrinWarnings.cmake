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
    # float-cast-overflow: conversions of floating-point values that do not fit the integer
    # type (infinities, not-a-number, values beyond its range), which GCC's "undefined"
    # group leaves out.
    set(QUORRIN_SANITIZERS address,undefined,float-cast-overflow)
    set(QUORRIN_SANITIZE_FLAGS -fno-omit-frame-pointer -fno-sanitize-recover=all)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Clang's integer checks (truncating and sign-changing implicit conversions, shifts,
        # division by zero) for the project's own code. Unsigned wrap-around is left out:
        # it is defined, and loops such as `for (i = n; i-- > 0;)` wrap on purpose. System
        # headers are left out by the ignore list (their hashes and bit tricks).
        string(APPEND QUORRIN_SANITIZERS ",integer")
        list(APPEND QUORRIN_SANITIZE_FLAGS
            -fno-sanitize=unsigned-integer-overflow,unsigned-shift-base
            -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitize-ignorelist.txt)
    endif()
    add_compile_options(-fsanitize=${QUORRIN_SANITIZERS} ${QUORRIN_SANITIZE_FLAGS})
    add_link_options(-fsanitize=${QUORRIN_SANITIZERS})
endif()

if(QUORRIN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUORRIN_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # Coverage for libFuzzer in every object, with the sanitizers that turn faults into
    # findings. QUORRIN_CHECK_PIECES: sheets are parsed in pieces of one row each and also
    # as one document, and read by the scanner where it takes them; all readings must agree.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow
        -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_definitions(QUORRIN_CHECK_PIECES)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
