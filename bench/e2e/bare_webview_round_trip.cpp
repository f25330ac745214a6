// The floor under a page command: one GTK window with one WebKit view whose page sends 1,000
// script messages in sequence to a handler that answers each at once with a fixed JSON text.
// Prints one JSON line: the mean round trip, the time from process start to the first reply
// (epoch milliseconds of both, so the caller can compare with its own clock) and the peak
// resident memory of this process. No command table, no key, no JSON parsing: what is left
// is WebKit's own message path, to set beside the program's page command.

#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kCalls = 1000;

struct GObjectUnref {
    void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
    void operator()(gpointer data) const noexcept { g_free(data); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct Run {
    double start_epoch_ms = 0;
    int exit_code = 1;
};

double epoch_ms_now() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

long peak_rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// The page: the same shape of message as a page command (name, key, arguments as JSON text),
// sent and awaited one after another.
constexpr const char* kPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>bare round trip</title></head>
<body><p>bare WebKit script-message round trip</p>
<script>
(async () => {
  const handler = window.webkit.messageHandlers.bench;
  const message = JSON.stringify({ cmd: "get_desktop_info", key: "0123456789abcdefghij", args: {} });
  let reply = await handler.postMessage(message);
  const firstReplyEpochMs = performance.timeOrigin + performance.now();
  JSON.parse(reply);
  // Measured once the page has loaded and the path is warm, as for the program's page.
  if (document.readyState !== "complete") await new Promise((r) => addEventListener("load", r));
  for (let i = 0; i < 100; i++) JSON.parse(await handler.postMessage(message));
  const calls = __CALLS__;
  const start = performance.now();
  for (let i = 0; i < calls; i++) {
    reply = await handler.postMessage(message);
    JSON.parse(reply);
  }
  const meanUs = (performance.now() - start) * 1000 / calls;
  window.webkit.messageHandlers.done.postMessage(JSON.stringify({ meanUs, calls, firstReplyEpochMs }));
})();
</script></body></html>)html";

gboolean on_bench_message(WebKitUserContentManager*, JSCValue* value,
                          WebKitScriptMessageReply* reply, gpointer) {
    JSCContext* context = jsc_value_get_context(value);
    GObjectPtr<JSCValue> answer(jsc_value_new_string(
        context, R"({"version":"1.0.5","channel":"stable","arch":"x86_64","platform":"linux"})"));
    webkit_script_message_reply_return_value(reply, answer.get());
    return TRUE;
}

void on_done_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* run = static_cast<Run*>(data);
    const GCharPtr text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
    std::printf("{\"result\":%s,\"startEpochMs\":%.3f,\"peakRssKiB\":%ld}\n", text.get(),
                run->start_epoch_ms, peak_rss_kib());
    std::fflush(stdout);
    run->exit_code = 0;
    gtk_main_quit();
}

gboolean on_timeout(gpointer) {
    std::fprintf(stderr, "bare round trip: the page did not finish in time\n");
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    Run run;
    run.start_epoch_ms = epoch_ms_now();
    gtk_init(&argc, &argv);

    GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
    webkit_user_content_manager_register_script_message_handler_with_reply(manager.get(), "bench",
                                                                           nullptr);
    webkit_user_content_manager_register_script_message_handler(manager.get(), "done");
    g_signal_connect(manager.get(), "script-message-with-reply-received::bench",
                     reinterpret_cast<GCallback>(&on_bench_message), nullptr);
    g_signal_connect(manager.get(), "script-message-received::done",
                     reinterpret_cast<GCallback>(&on_done_message), &run);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare round trip");
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager.get());
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);

    std::string page = kPage;
    const std::string placeholder = "__CALLS__";
    page.replace(page.find(placeholder), placeholder.size(), std::to_string(kCalls));
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page.c_str(), "https://bench.localhost/");

    g_timeout_add_seconds(120, &on_timeout, nullptr);
    gtk_main();
    gtk_widget_destroy(window);
    return run.exit_code;
}
