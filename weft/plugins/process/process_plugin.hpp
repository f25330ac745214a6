#pragma once

// Exit and restart of the program, for pages: `exit` ends the event loop with the page's
// code; `restart` replaces the process with the program at the running executable's path
// (resolved at start-up, so an installed update is what starts), with the process's own
// arguments.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "weft/app/plugin.hpp"

namespace weft::plugins {

struct ProcessOptions {
    // The program `restart` runs; empty for the running program's own path.
    std::filesystem::path restart_executable;
};

class ProcessPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "process";

    ProcessPlugin() = default;
    explicit ProcessPlugin(ProcessOptions options) : options_(std::move(options)) {}

    [[nodiscard]] std::string_view name() const override { return kName; }
    Result<void> initialize(const AppHandle& app, const nlohmann::json* settings) override;
    bool handle(std::string_view command, Invoke& invoke) override;

  private:
    ProcessOptions options_;
    // Empty when the running program's path could not be read; restart then fails with why.
    std::filesystem::path executable_;
    std::string executable_error_;
    std::vector<std::string> arguments_;
};

// The arguments a restart passes on (argv[0] first), as this process was started with them.
std::vector<std::string> restart_arguments();

inline std::unique_ptr<Plugin> make_process_plugin() {
    return std::make_unique<ProcessPlugin>();
}

}  // namespace weft::plugins
