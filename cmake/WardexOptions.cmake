# Warnings and sanitizers for the system's own code.
add_library(wardex_warnings INTERFACE)
target_compile_options(wardex_warnings INTERFACE -Wall -Wextra)

# Test code (the test programs' own sources and the test world's libraries
# under testing/) is compiled with light optimisation and line tables only:
# half the compile time of -O2 -g, and failures and sanitizer reports still
# name file and line. The system's own code keeps the build type's flags.
set(WARDEX_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-Og> $<$<CONFIG:RelWithDebInfo>:-g1>)
add_library(wardex_test_code INTERFACE)
target_compile_options(wardex_test_code INTERFACE ${WARDEX_TEST_COMPILE_OPTIONS})

# mold links the many test programs several times faster than the default
# linker.
find_program(WARDEX_MOLD mold)
if(WARDEX_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

if(WARDEX_SANITIZE_ADDRESS AND WARDEX_SANITIZE_THREAD)
  message(FATAL_ERROR "AddressSanitizer and ThreadSanitizer cannot be combined")
endif()
if(WARDEX_SANITIZE_ADDRESS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(WARDEX_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# No unique symbols in the system's libraries: the loader never unloads a
# library that defines one (or one that binds to such a library), so a
# plug-in built with them stays mapped after its last dlclose and keeps its
# static state. Clang does not emit them.
add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-gnu-unique>)
