#pragma once

#include <expected>
#include <string>
#include <utility>

namespace weft {

// The one error type of the platform. Its message is what a caller may print or send to a
// page; it never carries secrets.
class Error {
  public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}

    [[nodiscard]] const std::string& message() const noexcept { return message_; }

    friend bool operator==(const Error&, const Error&) = default;

  private:
    std::string message_;
};

template <typename T>
using Result = std::expected<T, Error>;

// Builds an unexpected Error in one call: `return fail("no such window");`.
inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected<Error>(Error(std::move(message)));
}

}  // namespace weft
