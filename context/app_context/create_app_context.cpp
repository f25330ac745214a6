#include "context/app_context/create_app_context.hpp"

#include <string>
#include <string_view>

#ifndef TOVRA_SERVICE_ORIGIN_VALUE
#define TOVRA_SERVICE_ORIGIN_VALUE "https://tovra.app"
#endif
#ifndef TOVRA_TEST_TRUST_CERT_VALUE
#define TOVRA_TEST_TRUST_CERT_VALUE ""
#endif

namespace tovra {

namespace {

constexpr std::string_view kServiceOrigin = TOVRA_SERVICE_ORIGIN_VALUE;
constexpr std::string_view kTestTrustCert = TOVRA_TEST_TRUST_CERT_VALUE;

// The host of an origin text "scheme://host[:port]".
std::string origin_host(std::string_view origin) {
    const auto start = origin.find("://");
    std::string_view rest = start == std::string_view::npos ? origin : origin.substr(start + 3);
    return std::string(rest.substr(0, rest.find_first_of(":/")));
}

}  // namespace

const EmbeddedAssetTables& program_asset_tables() {
    static const EmbeddedAssetTables tables;
    return tables;
}

weft::AppContext build_app_context(const EmbeddedAssetTables& tables) {
    (void)tables;
    weft::AppContext context;
    context.configuration.productName = "Tovra";
    weft::WindowSettings main;
    main.label = "main";
    main.url = std::string(kServiceOrigin) + "/channels/@me";
    main.title = "Tovra";
    main.width = 1280;
    main.height = 800;
    main.minWidth = 940;
    main.minHeight = 580;
    main.center = true;
    main.decorations = false;
    context.configuration.windows.push_back(main);
    context.package.name = "Tovra";
    context.package.version = weft::SemVer{1, 0, 5};
    if (!kTestTrustCert.empty()) {
        context.trusted_certificate_files.emplace_back(kTestTrustCert);
        context.trusted_host = origin_host(kServiceOrigin);
    }
    return context;
}

weft::AppContext create_app_context(const EmbeddedAssetTables& tables) {
    return build_app_context(tables);
}

}  // namespace tovra
