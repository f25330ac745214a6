#include "weft/url/host.hpp"

namespace weft {

Result<std::string> domain_to_ascii(std::string_view, bool) { return fail("not implemented"); }

}  // namespace weft
