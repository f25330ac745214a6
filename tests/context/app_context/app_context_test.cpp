#include <gtest/gtest.h>

#include "context/app_context/create_app_context.hpp"

namespace tovra {
namespace {

TEST(AppContext, HoldsThePackageIconAndNothingItShouldNot) {
    const weft::AppContext context = create_app_context(program_asset_tables());

    EXPECT_EQ(context.package.name, "Tovra");
    EXPECT_EQ(context.package.version, *weft::SemVer::parse("1.0.5"));
    EXPECT_EQ(context.package.version.to_string(), "1.0.5");
    EXPECT_EQ(context.package.build_name, "tovra-desktop");
    EXPECT_TRUE(context.package.authors.empty());

    EXPECT_FALSE(context.application_icon.has_value());
    EXPECT_FALSE(context.tray_icon_image.has_value());
    EXPECT_FALSE(context.plugin_scripts.has_value());
    ASSERT_TRUE(context.window_icon.has_value());
    EXPECT_EQ(context.window_icon->width, 32U);
    EXPECT_EQ(context.window_icon->height, 32U);
    EXPECT_EQ(context.window_icon->rgba.size(), 4096U);

    EXPECT_FALSE(context.authority.check_app_commands);
}

TEST(AppContext, RefersToTheConstantIconPixelsWithoutCopying) {
    const weft::AppContext first = build_app_context(program_asset_tables());
    const weft::AppContext second = build_app_context(program_asset_tables());
    EXPECT_EQ(first.window_icon->rgba.data(), second.window_icon->rgba.data());
}

}  // namespace
}  // namespace tovra
