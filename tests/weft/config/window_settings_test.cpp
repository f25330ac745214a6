/*
 * Checks every field of a default-constructed WindowSettings: the label "main", created on start,
 * showing the application's own index.html at 800 by 600, with the optional fields unset and the
 * other flags and styles at the values listed.
 */
#include "weft/config/window_settings.hpp"

#include <gtest/gtest.h>

namespace {

using weft::WindowSettings;

TEST(WindowSettings, DefaultsAreTheDocumentedOnes) {
    const WindowSettings s;
    EXPECT_EQ(s.label, "main");
    EXPECT_TRUE(s.create);
    // By default the window shows an application path, not a parsed URL.
    EXPECT_EQ(s.url.kind(), weft::WindowUrl::Kind::App);
    EXPECT_EQ(s.url.app_path(), "index.html");
    // Optional settings test false here, which means no value is set.
    EXPECT_FALSE(s.userAgent);
    EXPECT_TRUE(s.dragDropEnabled);
    EXPECT_FALSE(s.center);
    EXPECT_FALSE(s.x);
    EXPECT_FALSE(s.y);
    // Exact comparison of doubles is fine, since the defaults are whole constants.
    EXPECT_EQ(s.width, 800.0);
    EXPECT_EQ(s.height, 600.0);
    EXPECT_FALSE(s.minWidth);
    EXPECT_FALSE(s.minHeight);
    EXPECT_FALSE(s.maxWidth);
    EXPECT_FALSE(s.maxHeight);
    EXPECT_FALSE(s.preventOverflow);
    EXPECT_TRUE(s.resizable);
    EXPECT_TRUE(s.maximizable);
    EXPECT_TRUE(s.minimizable);
    EXPECT_TRUE(s.closable);
    // Only checks that a title exists; its exact text is not pinned.
    EXPECT_FALSE(s.title.empty());
    EXPECT_FALSE(s.fullscreen);
    EXPECT_TRUE(s.focus);
    EXPECT_TRUE(s.focusable);
    EXPECT_FALSE(s.transparent);
    EXPECT_FALSE(s.maximized);
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(s.decorations);
    EXPECT_FALSE(s.alwaysOnBottom);
    EXPECT_FALSE(s.alwaysOnTop);
    EXPECT_FALSE(s.visibleOnAllWorkspaces);
    EXPECT_FALSE(s.contentProtected);
    EXPECT_FALSE(s.skipTaskbar);
    EXPECT_FALSE(s.windowClassname);
    EXPECT_FALSE(s.theme);
    EXPECT_EQ(s.titleBarStyle, weft::TitleBarStyle::Visible);
    EXPECT_FALSE(s.trafficLightPosition);
    EXPECT_FALSE(s.hiddenTitle);
    EXPECT_FALSE(s.acceptFirstMouse);
    EXPECT_FALSE(s.tabbingIdentifier);
    EXPECT_FALSE(s.additionalBrowserArgs);
    EXPECT_TRUE(s.shadow);
    EXPECT_FALSE(s.windowEffects);
    EXPECT_FALSE(s.incognito);
    EXPECT_FALSE(s.parent);
    EXPECT_FALSE(s.proxyUrl);
    EXPECT_FALSE(s.zoomHotkeysEnabled);
    EXPECT_FALSE(s.browserExtensionsEnabled);
    EXPECT_FALSE(s.useHttpsScheme);
    EXPECT_FALSE(s.devtools);
    EXPECT_FALSE(s.backgroundColor);
    EXPECT_FALSE(s.backgroundThrottling);
    EXPECT_FALSE(s.javascriptDisabled);
    EXPECT_TRUE(s.allowLinkPreview);
    EXPECT_FALSE(s.disableInputAccessoryView);
    EXPECT_FALSE(s.dataDirectory);
    EXPECT_FALSE(s.dataStoreIdentifier);
    // Enum defaults are compared directly, since they have no unset state.
    EXPECT_EQ(s.scrollBarStyle, weft::ScrollBarStyle::Default);
    EXPECT_FALSE(s.activityName);
    EXPECT_FALSE(s.createdByActivityName);
    EXPECT_FALSE(s.requestedBySceneIdentifier);
    EXPECT_TRUE(s.generalAutofillEnabled);
}

}  // namespace
