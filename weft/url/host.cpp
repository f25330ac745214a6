#include "weft/url/host.hpp"

namespace weft {

Result<Host> parse_host(std::string_view, bool) { return fail("not implemented"); }
bool is_forbidden_host_code_point(char) noexcept { return false; }
bool is_forbidden_domain_code_point(char) noexcept { return false; }

}  // namespace weft
