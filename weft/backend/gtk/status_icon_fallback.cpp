/*
 * Puts a tray icon on an X11 XEmbed tray through GtkStatusIcon, with an optional image, tooltip,
 * title and popup menu taken from the tray attributes. Button presses and releases on the icon
 * become TrayIconEvents for the sink, and the right button, or the left one when so configured,
 * also pops up the menu. Each text menu item carries a one-based index into item_ids_, which turns
 * its activation into a MenuEvent. has_xembed_tray tells the caller whether a tray exists to host
 * this icon before one is built.
 */
#include "weft/backend/gtk/status_icon_fallback.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <utility>
#include <variant>

// GtkStatusIcon is deprecated in GTK 3 and is still the one way onto an XEmbed tray; the
// deprecation is silenced for its calls only.
#define WEFT_STATUS_ICON_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wdeprecated-declarations\"")
#define WEFT_STATUS_ICON_END _Pragma("GCC diagnostic pop")

namespace weft::gtk {

namespace {

// Buttons 2 and 3 map to Middle and Right; any other button number, 1 included, is reported as
// Left.
MouseButton button_of(guint button) {
    switch (button) {
        case 2:
            return MouseButton::Middle;
        case 3:
            return MouseButton::Right;
        default:
            return MouseButton::Left;
    }
}

// The pixels are read as tightly packed 8-bit RGBA, so the row stride is width * 4; a 16x16 image
// needs 1024 bytes. The constructor sets no image when this yields null.
GObjectPtr<GdkPixbuf> pixbuf_of(const TrayImage& image) {
    const GBytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
    return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
        static_cast<int>(image.height), static_cast<int>(image.width * 4)));
}

}  // namespace

// Only an X11 display can host an XEmbed tray; one exists when some client owns the tray selection
// of the default screen, e.g. _NET_SYSTEM_TRAY_S0 for screen 0.
bool has_xembed_tray() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return false;
    }
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    const int screen = DefaultScreen(xdisplay);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    const Atom atom = XInternAtom(xdisplay, selection.c_str(), False);
    return atom != None && XGetSelectionOwner(xdisplay, atom) != None;
}

StatusIconFallback::StatusIconFallback(const TrayIconAttributes& attributes, TrayEventSink sink)
    : id_(attributes.id),
      menu_on_left_click_(attributes.menu_on_left_click),
      sink_(std::move(sink)) {
    WEFT_STATUS_ICON_BEGIN
    icon_.reset(gtk_status_icon_new());
    if (attributes.image) {
        if (auto pixbuf = pixbuf_of(*attributes.image)) {
            gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf.get());
        }
    }
    if (attributes.tooltip) {
        gtk_status_icon_set_tooltip_text(icon_.get(), attributes.tooltip->c_str());
    }
    if (attributes.title) {
        gtk_status_icon_set_title(icon_.get(), attributes.title->c_str());
    }
    WEFT_STATUS_ICON_END

    if (attributes.menu) {
        menu_ = gtk_menu_new();
        // Sinks the floating reference so that the menu is owned here until the destructor unrefs
        // it.
        g_object_ref_sink(menu_);
        for (const MenuEntry& entry : attributes.menu->entries) {
            GtkWidget* widget = nullptr;
            if (const auto* item = std::get_if<TextMenuItem>(&entry)) {
                widget = gtk_menu_item_new_with_label(item->text.c_str());
                gtk_widget_set_sensitive(widget, item->enabled ? TRUE : FALSE);
                // The index into item_ids_, one past it so that 0 means none.
                item_ids_.push_back(item->id);
                // After the push_back the size is the new index plus one, so the first item stores
                // 1 and on_item_activate subtracts it back.
                g_object_set_data(G_OBJECT(widget), "weft-item",
                                  GSIZE_TO_POINTER(item_ids_.size()));
                connections_.push_back(connect_signal(widget, "activate",
                                                      &StatusIconFallback::on_item_activate, this));
            } else {
                widget = gtk_separator_menu_item_new();
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
        }
        gtk_widget_show_all(menu_);
    }
    connections_.push_back(
        connect_signal(icon_.get(), "button-press-event", &StatusIconFallback::on_press, this));
    connections_.push_back(
        connect_signal(icon_.get(), "button-release-event", &StatusIconFallback::on_release, this));
}

StatusIconFallback::~StatusIconFallback() {
    // Handlers go first, so no activate or button signal reaches this object while the menu and
    // icon are being torn down.
    connections_.clear();
    if (menu_ != nullptr) {
        gtk_widget_destroy(menu_);
        g_object_unref(menu_);
    }
    set_visible(false);
}

void StatusIconFallback::set_visible(bool visible) {
    WEFT_STATUS_ICON_BEGIN
    gtk_status_icon_set_visible(icon_.get(), visible ? TRUE : FALSE);
    WEFT_STATUS_ICON_END
}

void StatusIconFallback::deliver(TrayIconEventKind kind, const GdkEventButton* event,
                                 MouseButtonState state) {
    // The position uses root-window coordinates; rect stays empty unless GTK can report the icon's
    // geometry below.
    TrayIconEvent tray_event{
        .kind = kind,
        .button = button_of(event->button),
        .state = state,
        .position = {.x = static_cast<std::int32_t>(event->x_root),
                     .y = static_cast<std::int32_t>(event->y_root)},
        .rect = {},
        .id = id_,
    };
    GdkRectangle area{};
    WEFT_STATUS_ICON_BEGIN
    if (gtk_status_icon_get_geometry(icon_.get(), nullptr, &area, nullptr) != FALSE) {
        tray_event.rect = {.position = {.x = area.x, .y = area.y},
                           .size = {.width = static_cast<std::uint32_t>(area.width),
                                    .height = static_cast<std::uint32_t>(area.height)}};
    }
    WEFT_STATUS_ICON_END
    if (const auto on_event = sink_.icon_event) {
        on_event(tray_event);
    }
}

gboolean StatusIconFallback::on_press(GtkStatusIcon* /*icon*/, GdkEventButton* event,
                                      gpointer self) {
    auto* fallback = static_cast<StatusIconFallback*>(self);
    // GTK sends a second GDK_BUTTON_PRESS before GDK_2BUTTON_PRESS, so a double click yields two
    // Click Down events followed by one DoubleClick.
    if (event->type == GDK_2BUTTON_PRESS) {
        fallback->deliver(TrayIconEventKind::DoubleClick, event, MouseButtonState::Down);
        return TRUE;
    }
    // Triple presses and any other event type are swallowed without an event.
    if (event->type != GDK_BUTTON_PRESS) {
        return TRUE;
    }
    // The right button always opens the menu, the left one only with menu_on_left_click_; the
    // Click is still delivered either way.
    const bool opens_menu =
        event->button == 3 || (event->button == 1 && fallback->menu_on_left_click_);
    if (opens_menu && fallback->menu_ != nullptr) {
        gtk_menu_popup_at_pointer(GTK_MENU(fallback->menu_), reinterpret_cast<GdkEvent*>(event));
    }
    fallback->deliver(TrayIconEventKind::Click, event, MouseButtonState::Down);
    return TRUE;
}

gboolean StatusIconFallback::on_release(GtkStatusIcon* /*icon*/, GdkEventButton* event,
                                        gpointer self) {
    // Every release is reported as Click Up, including the one ending a double click.
    static_cast<StatusIconFallback*>(self)->deliver(TrayIconEventKind::Click, event,
                                                    MouseButtonState::Up);
    return TRUE;
}

void StatusIconFallback::on_item_activate(GtkMenuItem* item, gpointer self) {
    auto* fallback = static_cast<StatusIconFallback*>(self);
    const auto index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), "weft-item"));
    // Zero means the widget carries no index; larger values outside item_ids_ are ignored rather
    // than read out of range.
    if (index == 0 || index > fallback->item_ids_.size()) {
        return;
    }
    const MenuEvent choice{fallback->item_ids_[index - 1]};
    if (const auto on_choice = fallback->sink_.menu_event) {
        on_choice(choice);
    }
}

}  // namespace weft::gtk
