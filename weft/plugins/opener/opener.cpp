/*
 * Starts a URL handler program as a child process through GLib without waiting for it, reading the
 * launcher name under a mutex so set_program can run while open_url is in progress.
 */
#include "weft/plugins/opener/opener.hpp"

#include <glib.h>

#include <memory>
#include <utility>
#include <vector>

namespace weft::plugins {

namespace {

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace

Opener::Opener(std::string program) : program_(std::move(program)) {}

void Opener::set_program(std::string program) {
    std::lock_guard lock(mutex_);
    program_ = std::move(program);
}

Result<void> Opener::open_url(std::string_view url, std::optional<std::string_view> with) const {
    std::string program;
    {
        std::lock_guard lock(mutex_);
        // The name is copied out under the lock so the spawn runs unlocked; a given `with`
        // replaces the stored launcher for this call.
        program = with ? std::string(*with) : program_;
    }
    std::string target(url);
    // GLib takes a null-terminated array of mutable char*, so it points into these local copies,
    // which outlive the call.
    std::vector<char*> argv{program.data(), target.data(), nullptr};
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib spawns through an intermediate child, so the
    // launcher is reparented and never becomes our zombie; stdin is /dev/null by default.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                G_SPAWN_STDERR_TO_DEV_NULL);
    GError* raw = nullptr;
    const gboolean started =
        g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, nullptr, &raw);
    // Owning the GError frees it on every return path; it stays null when the spawn succeeds.
    const GErrorPtr error(raw);
    if (started == FALSE) {
        return fail("failed to open " + target + " with " + program + ": " +
                    (error ? error->message : "unknown error"));
    }
    return {};
}

}  // namespace weft::plugins
