#include "context/config/tovra_package_info.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PackageInfo, CarriesTheProgramsValues) {
    const weft::PackageInfo package = tovra::build_package_info();
    EXPECT_EQ(package.name, "Tovra");
    EXPECT_EQ(package.version.to_string(), "1.0.5");
    EXPECT_EQ(package.version, weft::SemVer::parse("1.0.5").value());
    EXPECT_TRUE(compare_with_build(package.version, weft::SemVer::parse("1.0.5").value()) == 0);
    EXPECT_EQ(package.version.major, 1U);
    EXPECT_EQ(package.version.minor, 0U);
    EXPECT_EQ(package.version.patch, 5U);
    EXPECT_TRUE(package.version.pre.empty());
    EXPECT_TRUE(package.version.build.empty());
    EXPECT_TRUE(package.authors.empty());
    EXPECT_EQ(package.build_name, "tovra-desktop");
    EXPECT_EQ(package.description, "Tovra Desktop \xe2\x80\x93 native Windows/macOS/Linux client");
    EXPECT_EQ(package.description.size(), 51U);
}

TEST(PackageInfo, ConstantTextsAreSharedNotCopied) {
    const weft::PackageInfo a = tovra::build_package_info();
    const weft::PackageInfo b = tovra::build_package_info();
    EXPECT_EQ(a.description.data(), b.description.data());
    EXPECT_EQ(a.build_name.data(), b.build_name.data());
}

}  // namespace
