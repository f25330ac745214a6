/*
 * Handles the page commands exit and restart. initialize fixes the executable path and argument
 * list once, at start-up. handle then either checks the exit code and asks the application to
 * exit, or replaces the process through exec_in_place. In the restart case the page gets an answer
 * only when the exec fails.
 */
#include "weft/plugins/process/process_plugin.hpp"

#include <cstdint>
#include <limits>

#include "weft/app/invoke.hpp"
#include "weft/plugins/process/exec_in_place.hpp"
#include "weft/plugins/single_instance/second_instance_message.hpp"
#include "weft/plugins/updater/install_executable.hpp"

namespace weft::plugins {

namespace {

// Accepts only a JSON object whose `code` is an integer in the int32 range; floats, strings,
// booleans and out-of-range values all end in the shared error.
Result<int> exit_code_arg(const Invoke& invoke) {
    const auto invalid = [&](const std::string& why) {
        return fail("invalid args `code` for command `" + invoke.command + "`: " + why);
    };
    const auto* object = std::get_if<nlohmann::json>(&invoke.body);
    if (object == nullptr || !object->is_object()) {
        return invalid("the arguments are not a JSON object");
    }
    const auto found = object->find("code");
    if (found == object->end()) {
        return invalid("command " + invoke.command + " missing required key code");
    }
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    // Unsigned and signed JSON integers are checked apart, so a large unsigned value is never read
    // as int64; for example, 4294967295 is rejected and -1 is accepted.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(kMax)) {
            return static_cast<int>(value);
        }
    } else if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        if (value >= kMin && value <= kMax) {
            return static_cast<int>(value);
        }
    }
    return invalid("expected a 32-bit integer");
}

}  // namespace

std::vector<std::string> restart_arguments() {
    return own_process_arguments();
}

Result<void> ProcessPlugin::initialize(const AppHandle& app, const nlohmann::json* settings) {
    (void)app;
    (void)settings;
    // Both are read now: once an update has replaced the file, /proc/self/exe names a
    // deleted file.
    if (!options_.restart_executable.empty()) {
        executable_ = options_.restart_executable;
    } else if (auto path = current_executable()) {
        executable_ = std::move(*path);
    } else {
        executable_error_ = path.error().message();
    }
    arguments_ = restart_arguments();
    // exec_in_place refuses an empty list, so argv[0] falls back to the executable path.
    if (arguments_.empty()) {
        arguments_.push_back(executable_.string());
    }
    return {};
}

bool ProcessPlugin::handle(std::string_view command, Invoke& invoke) {
    if (command == "exit") {
        auto code = exit_code_arg(invoke);
        if (!code) {
            invoke.resolver.reject(code.error().message());
            return true;
        }
        invoke.resolver.resolve(nullptr);
        invoke.app.exit(*code);
        return true;
    }
    if (command == "restart") {
        if (executable_.empty()) {
            invoke.resolver.reject("cannot restart: " + executable_error_);
            return true;
        }
        // Returns only when the exec failed.
        auto restarted = exec_in_place(executable_, arguments_);
        // Any return means the process was not replaced, so the page is rejected either way; a
        // success value has no message of its own and gets the generic one.
        invoke.resolver.reject(restarted ? std::string("cannot restart")
                                         : restarted.error().message());
        return true;
    }
    // false means this plugin does not handle the command.
    return false;
}

}  // namespace weft::plugins
