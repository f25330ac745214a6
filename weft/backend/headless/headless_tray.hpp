#pragma once

// A tray icon without a desktop: it keeps what it was built with, and a test plays the user
// by handing it pointer actions and menu choices.

#include <string>

#include "weft/backend/native_tray.hpp"
#include "weft/tray/tray_icon_attributes.hpp"

namespace weft::headless {

class HeadlessBackend;

class HeadlessTray final : public NativeTray {
  public:
    HeadlessTray(HeadlessBackend& backend, TrayIconAttributes attributes, TrayEventSink sink);
    HeadlessTray(const HeadlessTray&) = delete;
    HeadlessTray& operator=(const HeadlessTray&) = delete;
    ~HeadlessTray() override;

    [[nodiscard]] const std::string& id() const override { return attributes_.id; }
    [[nodiscard]] const TrayIconAttributes& attributes() const { return attributes_; }

    // The user acting on the icon or its menu. The event's id is set to this tray's. Main
    // thread, like every event the backend delivers.
    void send_icon_event(const TrayIconEvent& event) const;
    void send_menu_event(MenuEvent event) const;

  private:
    HeadlessBackend& backend_;
    TrayIconAttributes attributes_;
    TrayEventSink sink_;
};

}  // namespace weft::headless
