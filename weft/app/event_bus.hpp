#pragma once

// Delivery of events to every listener of their name, on the main thread: first the native
// listeners (callbacks), then the page listeners that the event's target names (through the
// page sink, which the core points at its page-event delivery). Thread-safe; emit may be
// called from any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "weft/app/event.hpp"

namespace weft {

using EventId = std::uint64_t;
using EventHandler = std::function<void(const Event&)>;

class EventBus {
  public:
    // Runs `task` on the main thread: inline when already there, otherwise queued (the
    // platform's dispatch helper). Set once at start-up.
    using MainThreadRunner = std::function<void(std::function<void()>)>;
    // Delivers one event to the listeners of the pages `target` names; main thread.
    using PageSink = std::function<void(const Event&, const EventTarget&)>;

    void set_main_thread_runner(MainThreadRunner runner);
    void set_page_sink(PageSink sink);

    EventId listen(std::string name, EventHandler handler);
    void unlisten(EventId id);

    // Hands the event to every native listener of its name and to the page sink with its
    // target, on the main thread: at once when called there, otherwise through the dispatch
    // helper.
    void emit(Event event, EventTarget target = EventTarget::all_pages());

    // Drops every native listener and the page sink (tear-down).
    void clear();

    // Delivers on the calling thread, which must be the main thread.
    void deliver(const Event& event, const EventTarget& target = EventTarget::all_pages());

  private:
    struct Listener {
        std::string name;
        std::shared_ptr<EventHandler> handler;
    };

    std::mutex mutex_;
    std::map<EventId, Listener> listeners_;
    EventId next_id_ = 1;
    MainThreadRunner run_on_main_;
    PageSink page_sink_;
};

}  // namespace weft
