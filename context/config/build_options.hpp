#pragma once

// Values that whoever builds the program chooses (CMake cache options); constant text of the
// program.

#include <string_view>

namespace tovra {

// The service's web origin, without a trailing "/": "https://tovra.app" unless the build says
// otherwise.
extern const std::string_view SERVICE_ORIGIN;

// Base64 of the minisign public-key file that update signatures are verified against.
extern const std::string_view UPDATER_PUBKEY;

// The application's reverse-domain identifier: "app.tovra.desktop", or a test build's own.
extern const std::string_view IDENTIFIER;

// Test builds only: a PEM certificate file that the webview and the updater trust for the
// service host, so that tests can serve the service over HTTPS on loopback. Empty otherwise.
extern const std::string_view TEST_TRUST_CERT;

}  // namespace tovra
