// The tray's bus objects answered directly, without a bus: what a panel (or any other peer on
// the session bus) may ask of them, and what reaches the program.

#include "weft/backend/gtk/status_notifier_item.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "weft/backend/gtk/dbus_menu.hpp"

namespace weft::gtk {
namespace {

// Lets a std::unique_ptr drop its GVariant reference with g_variant_unref.
struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// Parses the arguments of a call as the bus would hand them over.
VariantPtr args(const char* type, const char* text) {
    // The expected type makes parsing fail for text that does not match it, and a failed parse is
    // reported with the text.
    GVariant* value = g_variant_parse(G_VARIANT_TYPE(type), text, nullptr, nullptr, nullptr);
    EXPECT_NE(value, nullptr) << text;
    return VariantPtr(g_variant_ref_sink(value));
}

std::string print(GVariant* value) {
    // g_variant_print returns a newly allocated string that must be freed with g_free.
    gchar* text = g_variant_print(value, FALSE);
    std::string printed = text;
    g_free(text);
    return printed;
}

// Entries get ids 1, 2 and 3 in order, with 0 the root. The label's underscore and the CmdOrCtrl+Q
// shortcut show how text is turned into the bus form.
Menu sample_menu() {
    return Menu{{TextMenuItem{"show", "Open_Tovra", true, std::nullopt}, PredefinedMenuItem{},
                 TextMenuItem{"off", "Disabled", false, "CmdOrCtrl+Q"}}};
}

class DbusMenuTest : public ::testing::Test {
  protected:
    // The reply's text, or "error: …".
    std::string call(const char* method, const char* type, const char* text) {
        // Arguments are parsed with the given type and handed over as the bus would; on failure
        // the GError is freed once its message is copied.
        const auto parameters = args(type, text);
        GError* error = nullptr;
        GVariant* reply = menu_.call(method, parameters.get(), &error);
        if (reply == nullptr) {
            std::string message = error->message;
            g_error_free(error);
            return "error: " + message;
        }
        const VariantPtr owned(g_variant_ref_sink(reply));
        return print(owned.get());
    }
    // Flushes queued choices through the callback, then hands them back and clears the record for
    // the next check.
    std::vector<std::string> delivered() {
        menu_.deliver_choices();
        return std::exchange(chosen_, {});
    }

    std::vector<std::string> chosen_;
    // chosen_ is declared first, so it is built before, and destroyed after, the menu whose
    // callback writes into it.
    DbusMenu menu_{sample_menu(), [this](const MenuEvent& event) { chosen_.push_back(event.id); }};
};

TEST_F(DbusMenuTest, TheLayoutListsTheEntriesWithTheirProperties) {
    // Arguments are parent id, depth and property names, where depth -1 means every level; the
    // reply is a revision and the nested layout. In the layout the label's single underscore is
    // doubled and the shortcut becomes a list of key names.
    EXPECT_EQ(call("GetLayout", "(iias)", "(0, -1, @as [])"),
              "(1, (0, {'children-display': <'submenu'>}, "
              "[<(1, {'label': <'Open__Tovra'>, 'enabled': <true>, 'visible': <true>}, @av [])>, "
              "<(2, {'type': <'separator'>, 'visible': <true>}, @av [])>, "
              "<(3, {'label': <'Disabled'>, 'enabled': <false>, 'visible': <true>, "
              "'shortcut': <[['Control', 'Q']]>}, @av [])>]))");
    // Depth 0: the entry alone; names given: only those.
    EXPECT_EQ(call("GetLayout", "(iias)", "(0, 0, @as [])"),
              "(1, (0, {'children-display': <'submenu'>}, []))");
    // Unknown property names such as nothing are skipped without an error.
    EXPECT_EQ(call("GetLayout", "(iias)", "(3, -1, ['enabled', 'nothing'])"),
              "(1, (3, {'enabled': <false>}, []))");
    // Ids that name no entry, including both ends of the 32-bit range, are errors rather than
    // empty layouts.
    for (const char* unknown : {"(4, -1, @as [])", "(-1, -1, @as [])", "(2147483647, 1, @as [])",
                                "(-2147483648, 1, @as [])"}) {
        EXPECT_EQ(call("GetLayout", "(iias)", unknown).rfind("error: ", 0), 0U) << unknown;
    }
}

TEST_F(DbusMenuTest, PropertiesAreReadByIdAndUnknownOnesRefused) {
    EXPECT_EQ(call("GetProperty", "(is)", "(1, 'label')"), "(<'Open__Tovra'>,)");
    // A separator has no label, so asking for one fails just like asking for an unknown id.
    EXPECT_EQ(call("GetProperty", "(is)", "(2, 'label')").rfind("error: ", 0), 0U);
    EXPECT_EQ(call("GetProperty", "(is)", "(9, 'label')").rfind("error: ", 0), 0U);
    // Unknown ids are skipped here instead of failing, and an entry lacking a property gets an
    // empty dictionary.
    EXPECT_EQ(call("GetGroupProperties", "(aias)", "([2, 99, -3], ['type'])"),
              "([(2, {'type': <'separator'>})],)");
    // No ids: every entry.
    EXPECT_EQ(call("GetGroupProperties", "(aias)", "(@ai [], ['enabled'])"),
              "([(1, {'enabled': <true>}), (2, {}), (3, {'enabled': <false>})],)");
    EXPECT_EQ(call("AboutToShow", "(i)", "(0,)"), "(false,)");
    EXPECT_EQ(call("AboutToShow", "(i)", "(7,)").rfind("error: ", 0), 0U);
    // The reply lists ids needing an update (none here) and ids not found (here 7).
    EXPECT_EQ(call("AboutToShowGroup", "(ai)", "([0, 1, 7],)"), "([], [7])");
    EXPECT_EQ(call("Nonsense", "()", "()").rfind("error: ", 0), 0U);
}

TEST_F(DbusMenuTest, OnlyAClickOnAnEnabledItemIsAChoiceAndItComesAfterTheReply) {
    EXPECT_EQ(call("Event", "(isvu)", "(1, 'clicked', <0>, 0)"), "()");
    // Not yet: the caller is answered first.
    EXPECT_TRUE(chosen_.empty());
    EXPECT_EQ(delivered(), (std::vector<std::string>{"show"}));

    // Each of these is accepted and dropped: other event names, wrong case, the separator, the
    // disabled entry and the root. Only an exact 'clicked' on an enabled text entry counts as a
    // choice.
    for (const char* ignored :
         {"(1, 'hovered', <0>, 0)", "(1, 'Clicked', <0>, 0)", "(2, 'clicked', <0>, 0)",
          "(3, 'clicked', <0>, 0)", "(0, 'clicked', <0>, 0)", "(1, 'opened', <'x'>, 4294967295)"}) {
        EXPECT_EQ(call("Event", "(isvu)", ignored), "()") << ignored;
    }
    // Only an id that names no entry is an error.
    EXPECT_EQ(call("Event", "(isvu)", "(4, 'clicked', <0>, 0)").rfind("error: ", 0), 0U);
    EXPECT_TRUE(delivered().empty());

    // EventGroup reports unknown ids, here 8, and still queues every known click, so the repeated
    // one yields two choices.
    EXPECT_EQ(call("EventGroup", "(a(isvu))",
                   "([(1, 'clicked', <0>, 0), (8, 'clicked', <0>, 0), (1, 'clicked', <0>, 0)],)"),
              "([8],)");
    EXPECT_EQ(delivered(), (std::vector<std::string>{"show", "show"}));
}

TEST(StatusNotifierItem, TheIconIsArgbInNetworkOrder) {
    const TrayImage image{{1, 2, 3, 4, 10, 20, 30, 255}, 2, 1};
    // Each RGBA pixel becomes A, R, G, B: 1, 2, 3, 4 gives 04 01 02 03, and 10, 20, 30, 255 gives
    // ff 0a 14 1e.
    EXPECT_EQ(StatusNotifierItem::argb32_of(image),
              std::string("\x04\x01\x02\x03\xff\x0a\x14\x1e", 8));
}

TEST(StatusNotifierItem, ItemIsMenuOnlyWhenTheMenuOpensOnALeftClick) {
    for (const bool left : {false, true}) {
        TrayIconAttributes attributes;
        attributes.menu.emplace();
        attributes.menu_on_left_click = left;
        StatusNotifierItem item(attributes, {}, {});
        const VariantPtr value(g_variant_ref_sink(item.property("ItemIsMenu")));
        // With a menu present, ItemIsMenu follows menu_on_left_click exactly.
        EXPECT_EQ(g_variant_get_boolean(value.get()) != FALSE, left);
    }
}

TEST(StatusNotifierItem, ActivateIsALeftReleaseAndSecondaryActivateAMiddleOne) {
    std::vector<TrayIconEvent> events;
    TrayIconAttributes attributes;
    attributes.id = "tray";
    StatusNotifierItem item(
        attributes, TrayEventSink{[&](const TrayIconEvent& event) { events.push_back(event); }, {}},
        {});
    // All three methods reply, even though ContextMenu produces no event; the clicks wait until
    // deliver_clicks.
    for (const char* method : {"Activate", "SecondaryActivate", "ContextMenu"}) {
        const auto parameters = args("(ii)", "(12, -3)");
        GError* error = nullptr;
        const VariantPtr reply(g_variant_ref_sink(item.call(method, parameters.get(), &error)));
        ASSERT_NE(reply, nullptr) << method;
    }
    EXPECT_TRUE(events.empty());
    item.deliver_clicks();
    // Three calls give two events, in call order. Activate becomes a left-button release at the
    // given position, and SecondaryActivate a middle-button one.
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, TrayIconEventKind::Click);
    EXPECT_EQ(events[0].button, MouseButton::Left);
    EXPECT_EQ(events[0].state, MouseButtonState::Up);
    EXPECT_EQ(events[0].position.x, 12);
    EXPECT_EQ(events[0].position.y, -3);
    EXPECT_EQ(events[0].id, "tray");
    EXPECT_EQ(events[1].button, MouseButton::Middle);
    EXPECT_EQ(events[1].state, MouseButtonState::Up);
}

}  // namespace
}  // namespace weft::gtk
