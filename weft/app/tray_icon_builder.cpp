/*
 * Chained setters collect the tray attributes and two handlers. `build` then runs on the main
 * thread through the core's `on_main`. It settles the id, wires the backend's event sink back to
 * the core's tray registry through a weak pointer, and creates the native tray. It then hands the
 * tray, its icon handler and any menu handler to the registry. The builder's fields are moved out
 * during `build`.
 */
#include "weft/app/tray_icon_builder.hpp"

#include <memory>
#include <utility>

#include "weft/app/app_core.hpp"

namespace weft {

TrayIconBuilder::TrayIconBuilder(std::string id) {
    attributes_.id = std::move(id);
}

TrayIconBuilder& TrayIconBuilder::icon(const Image& image) {
    attributes_.image = TrayImage::from_rgba(image.rgba, image.width, image.height);
    return *this;
}

TrayIconBuilder& TrayIconBuilder::tooltip(std::string text) {
    attributes_.tooltip = std::move(text);
    return *this;
}

TrayIconBuilder& TrayIconBuilder::title(std::string text) {
    attributes_.title = std::move(text);
    return *this;
}

TrayIconBuilder& TrayIconBuilder::icon_as_template(bool is_template) {
    attributes_.icon_is_template = is_template;
    return *this;
}

TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
    attributes_.menu = std::move(menu);
    return *this;
}

TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool show) {
    attributes_.menu_on_left_click = show;
    return *this;
}

TrayIconBuilder& TrayIconBuilder::on_menu_event(MenuEventHandler handler) {
    on_menu_event_ = std::move(handler);
    return *this;
}

TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayIconEventHandler handler) {
    on_tray_icon_event_ = std::move(handler);
    return *this;
}

Result<TrayIcon> TrayIconBuilder::build(const AppHandle& app) {
    const std::shared_ptr<detail::AppCore>& core = app.core();
    return core->on_main([&]() -> Result<TrayIcon> {
        TrayRegistry& trays = core->trays();
        // An empty id means none was set, and the registry supplies the next free "tray-icon-N". A
        // set id must be unused, or the build fails before the backend is asked.
        if (attributes_.id.empty()) {
            attributes_.id = trays.next_id();
        } else if (trays.contains(attributes_.id)) {
            return fail("a tray icon with the id `" + attributes_.id + "` already exists");
        }
        // The tray is kept by the core: its events must not keep the core alive in turn.
        const std::weak_ptr<detail::AppCore> weak = core;
        // Both callbacks hold only the weak pointer; once the core is gone they do nothing.
        TrayEventSink sink{
            .icon_event =
                [weak](const TrayIconEvent& event) {
                    if (const auto live = weak.lock()) {
                        live->trays().deliver_icon_event(event);
                    }
                },
            .menu_event =
                [weak](const MenuEvent& event) {
                    if (const auto live = weak.lock()) {
                        // A fresh AppHandle on the live core is made for each event, and every
                        // application-wide menu handler hears it.
                        live->trays().menu_handlers().deliver(AppHandle(live), event);
                    }
                },
        };
        // The id is copied before `attributes_` is moved into the backend, because the returned
        // handle needs it.
        std::string id = attributes_.id;
        auto tray = core->backend().create_tray(std::move(attributes_), std::move(sink));
        if (!tray) {
            // On a backend refusal, nothing has been added to the registry and the menu handler is
            // not registered.
            return std::unexpected(tray.error());
        }
        trays.add(std::move(*tray), std::move(on_tray_icon_event_));
        // Skipped when unset, because an empty std::function would throw bad_function_call at
        // delivery.
        if (on_menu_event_) {
            trays.menu_handlers().add(std::move(on_menu_event_));
        }
        return TrayIcon(std::move(id));
    });
}

}  // namespace weft
