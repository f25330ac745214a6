#pragma once

// WHATWG URL Standard: parsing, serialising and the URL's components.
// (Interface fixed here; the implementation lives beside it.)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "weft/core/error.hpp"

namespace weft {

// A parsed URL record. Copyable value type; owns its text.
class Url {
public:
    // The basic URL parser without a state override.
    static Result<Url> parse(std::string_view input, const Url* base = nullptr);
    static Result<Url> parse(std::string_view input, std::string_view base);

    // The URL serializer.
    [[nodiscard]] std::string href() const;
    [[nodiscard]] std::string href_without_fragment() const;
    // The serialisation of the URL's origin ("null" for an opaque origin).
    [[nodiscard]] std::string origin() const;

    // The URL Standard's API accessors (as on the URL interface: protocol ends in ":",
    // search starts with "?" when not empty, hash starts with "#" when not empty).
    [[nodiscard]] std::string protocol() const;
    [[nodiscard]] std::string username() const;
    [[nodiscard]] std::string password() const;
    [[nodiscard]] std::string host() const;
    [[nodiscard]] std::string hostname() const;
    [[nodiscard]] std::string port() const;
    [[nodiscard]] std::string pathname() const;
    [[nodiscard]] std::string search() const;
    [[nodiscard]] std::string hash() const;

    // The record's own fields.
    [[nodiscard]] std::string_view scheme() const noexcept;
    [[nodiscard]] std::optional<std::uint16_t> port_number() const noexcept;
    [[nodiscard]] bool is_special() const noexcept;
    [[nodiscard]] bool has_opaque_path() const noexcept;
};

}  // namespace weft
