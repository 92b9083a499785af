# Warnings and sanitizers for the system's own code.
add_library(wardex_warnings INTERFACE)
target_compile_options(wardex_warnings INTERFACE -Wall -Wextra)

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
