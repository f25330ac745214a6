#pragma once

// The opener's managed state: hands a URL to the system's default handler. Shared by the
// opener's page commands and by native callers; thread-safe.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "weft/core/error.hpp"

namespace weft::plugins {

class Opener {
  public:
    // `program` is the handler launcher; on Linux `xdg-open`, looked up on PATH.
    explicit Opener(std::string program = "xdg-open");

    // Starts `program URL` as a process of its own (no shell, standard input, output and
    // error on /dev/null) and returns once it has started; it is never waited for. `with`
    // names an application to open the URL with; none here.
    Result<void> open_url(std::string_view url, std::optional<std::string_view> with) const;

    // Replaces the launcher (tests point it at a recorder).
    void set_program(std::string program);

  private:
    mutable std::mutex mutex_;
    std::string program_;
};

}  // namespace weft::plugins
