/*
 * Reacts to another launch of the program only by bringing the existing main window forward.
 */
#include "src/lib/second_instance.hpp"

#include "src/lib/main_window.hpp"

namespace tovra {

void on_second_instance(const weft::AppHandle& app, std::vector<std::string> args,
                        std::string cwd) {
    (void)args;
    (void)cwd;
    show_main_window(app);
}

}  // namespace tovra
