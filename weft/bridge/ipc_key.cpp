#include "weft/bridge/ipc_key.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "weft/bridge/z85.hpp"

namespace weft {

Result<std::string> make_ipc_key() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom never returns short reads below 256 bytes once the pool is ready, but an
        // interrupted call still has to be retried.
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(std::string("the system gave no random bytes: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
    // Sixteen bytes are four Z85 groups, so the encoding cannot fail.
    return z85_encode(bytes).value();
}

}  // namespace weft
