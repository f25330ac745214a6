#pragma once

// minisign public keys and signatures, decoded strictly and verified with libsodium.

#include "weft/minisign/public_key.hpp"  // IWYU pragma: export
#include "weft/minisign/signature.hpp"   // IWYU pragma: export
#include "weft/minisign/verify.hpp"      // IWYU pragma: export
