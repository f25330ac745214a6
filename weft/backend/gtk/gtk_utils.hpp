#pragma once

// Owning wrappers for GLib, GObject and WebKit handles, so that every reference taken is
// given back on every path. None of them is thread-safe beyond what the wrapped type is:
// objects of GTK and WebKit are released on the main thread.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>

namespace weft::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
// Holds one reference of a GObject (including JSCValue, JSCContext, GInputStream, …).
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a reference of its own on `object` (for a pointer the caller does not own).
template <typename T>
GObjectPtr<T> ref_object(T* object) {
    return GObjectPtr<T>(object == nullptr ? nullptr : static_cast<T*>(g_object_ref(object)));
}

struct GFree {
    void operator()(gpointer memory) const noexcept { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
    void operator()(GBytes* bytes) const noexcept { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct UserScriptUnref {
    void operator()(WebKitUserScript* script) const noexcept { webkit_user_script_unref(script); }
};
using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

struct ScriptReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const noexcept {
        webkit_script_message_reply_unref(reply);
    }
};
using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ScriptReplyUnref>;

// The out-parameter of a GLib call that can fail: `call(…, error.out())`; owns what it gets.
class GErrorOut {
  public:
    GErrorOut() = default;
    GErrorOut(const GErrorOut&) = delete;
    GErrorOut& operator=(const GErrorOut&) = delete;
    ~GErrorOut() {
        if (error_ != nullptr) {
            g_error_free(error_);
        }
    }

    GError** out() noexcept { return &error_; }
    explicit operator bool() const noexcept { return error_ != nullptr; }
    [[nodiscard]] std::string message() const {
        return error_ == nullptr ? std::string() : std::string(error_->message);
    }

  private:
    GError* error_ = nullptr;
};

// One signal handler connection, disconnected when the guard goes (unless the instance was
// finalized first: the guard watches it weakly). Movable, not copyable.
class SignalConnection {
  public:
    SignalConnection() = default;
    SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {
        if (instance_ != nullptr) {
            g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
        }
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    SignalConnection(SignalConnection&& other) noexcept { take(other); }
    SignalConnection& operator=(SignalConnection&& other) noexcept {
        if (this != &other) {
            disconnect();
            take(other);
        }
        return *this;
    }
    ~SignalConnection() { disconnect(); }

    void disconnect() noexcept {
        if (instance_ != nullptr) {
            g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
            if (id_ != 0) {
                g_signal_handler_disconnect(instance_, id_);
            }
        }
        instance_ = nullptr;
        id_ = 0;
    }

  private:
    void take(SignalConnection& other) noexcept {
        instance_ = other.instance_;
        id_ = other.id_;
        if (instance_ != nullptr) {
            // The weak pointer watches the address of the guard: move it to this one.
            g_object_remove_weak_pointer(G_OBJECT(instance_), &other.instance_);
            g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
        }
        other.instance_ = nullptr;
        other.id_ = 0;
    }

    gpointer instance_ = nullptr;
    gulong id_ = 0;
};

// Connects a handler whose C signature the caller gives as a plain function pointer.
template <typename Fn>
SignalConnection connect_signal(gpointer instance, const char* signal, Fn* handler, gpointer data) {
    const gulong id = g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler),
                                            data, nullptr, GConnectFlags{});
    return SignalConnection(instance, id);
}

}  // namespace weft::gtk
