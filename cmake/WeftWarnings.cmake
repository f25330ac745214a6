# Warnings are errors on the project's own targets only; third-party headers come in as
# SYSTEM include directories through their imported targets.
function(weft_target_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough
    -Werror)
endfunction()
