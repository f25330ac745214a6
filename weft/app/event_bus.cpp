/*
 * Keeps native listeners in an id-ordered map under one mutex. emit sends the event to deliver
 * through the main-thread runner when one is set, and otherwise on the calling thread. deliver
 * calls the matching handlers in id order and then hands the event to the page sink.
 */
#include "weft/app/event_bus.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace weft {

void EventBus::set_main_thread_runner(MainThreadRunner runner) {
    std::lock_guard lock(mutex_);
    run_on_main_ = std::move(runner);
}

void EventBus::set_page_sink(PageSink sink) {
    std::lock_guard lock(mutex_);
    page_sink_ = std::move(sink);
}

EventId EventBus::listen(std::string name, EventHandler handler) {
    std::lock_guard lock(mutex_);
    // Ids start at 1 and only grow, so within one bus an id is never handed out twice.
    const EventId id = next_id_++;
    listeners_.emplace(
        id, Listener{std::move(name), std::make_shared<EventHandler>(std::move(handler))});
    return id;
}

void EventBus::unlisten(EventId id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
}

void EventBus::clear() {
    // The listeners, sink and runner are moved into locals so that their destructors, and whatever
    // their captures release, run after the lock is dropped.
    std::map<EventId, Listener> dropped;
    PageSink sink;
    MainThreadRunner runner;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(listeners_);
        sink.swap(page_sink_);
        runner.swap(run_on_main_);
    }
}

void EventBus::emit(Event event, EventTarget target) {
    MainThreadRunner runner;
    {
        std::lock_guard lock(mutex_);
        runner = run_on_main_;
    }
    if (!runner) {
        deliver(event, target);
        return;
    }
    runner(
        [this, event = std::move(event), target = std::move(target)] { deliver(event, target); });
}

void EventBus::deliver(const Event& event, const EventTarget& target) {
    // Handlers run without the lock so that they may listen, unlisten or emit themselves.
    std::vector<std::shared_ptr<EventHandler>> handlers;
    PageSink sink;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, listener] : listeners_) {
            if (listener.name == event.name) {
                // Each handler is copied as a shared_ptr, so an unlisten during delivery still
                // leaves it alive until this pass ends.
                handlers.push_back(listener.handler);
            }
        }
        sink = page_sink_;
    }
    for (const auto& handler : handlers) {
        (*handler)(event);
    }
    if (sink) {
        sink(event, target);
    }
}

}  // namespace weft
