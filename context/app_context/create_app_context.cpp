#include "context/app_context/create_app_context.hpp"

namespace tovra {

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
    return context;
}

weft::AppContext create_app_context(const EmbeddedAssetTables& tables) {
    return build_app_context(tables);
}

}  // namespace tovra
