/*
 * Keeps handlers as shared pointers in a mutex-guarded vector. `deliver` copies the vector under
 * the lock and calls the copy unlocked, so a handler that `clear` drops mid-delivery stays alive
 * until the loop ends.
 */
#include "weft/app/menu_event_handlers.hpp"

#include <utility>

namespace weft {

void MenuEventHandlers::add(MenuEventHandler handler) {
    const std::lock_guard lock(mutex_);
    handlers_.push_back(std::make_shared<MenuEventHandler>(std::move(handler)));
}

void MenuEventHandlers::deliver(const AppHandle& app, const MenuEvent& event) {
    std::vector<std::shared_ptr<MenuEventHandler>> handlers;
    {
        const std::lock_guard lock(mutex_);
        handlers = handlers_;
    }
    // Outside the lock: a handler may add handlers or end the program.
    for (const auto& handler : handlers) {
        (*handler)(app, event);
    }
}

void MenuEventHandlers::clear() {
    std::vector<std::shared_ptr<MenuEventHandler>> dropped;
    const std::lock_guard lock(mutex_);
    // Because `dropped` is declared before the lock, it is destroyed after the lock is released,
    // so the old handlers' destructors run unlocked.
    dropped.swap(handlers_);
}

}  // namespace weft
