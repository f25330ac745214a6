#include <csignal>

#include "src/lib/run_desktop_app.hpp"

namespace tovra {

[[noreturn]] void app_main() {
    run_desktop_app();
}

}  // namespace tovra

int main() {
    // A peer that goes away mid-write must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    tovra::app_main();
}
