#include <csignal>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "src/lib/run_desktop_app.hpp"
#include "weft/backend/gtk/gtk_backend.hpp"

namespace tovra {

// The desktop program runs on GTK; its arguments go on to the plugins that read them.
[[noreturn]] void app_main(std::span<char* const> argv) {
    run_desktop_app(std::make_unique<weft::gtk::GtkBackend>(),
                    std::vector<std::string>(argv.begin(), argv.end()));
}

}  // namespace tovra

int main(int argc, char** argv) {
    // A peer that goes away mid-write must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    tovra::app_main(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
}
