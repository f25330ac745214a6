#pragma once

// The real shell (builder, plugins, setup step, router) on the headless backend, with the
// test thread as the main thread.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "context/app_context/create_app_context.hpp"
#include "src/lib/run_desktop_app.hpp"
#include "weft/app/app_core.hpp"
#include "weft/backend/headless/headless_backend.hpp"

namespace tovra::testing {

class ShellTest : public ::testing::Test {
  protected:
    // Builds and starts the program's application; `adjust` may change the context first.
    void start(const std::function<void(weft::AppContext&)>& adjust = {}) {
        build(adjust);
        launch();
    }

    // The two halves of start(), for a test that listens or drives the start-up steps itself
    // before the setup step has run. `args` are the process's arguments as main would pass
    // them.
    void build(const std::function<void(weft::AppContext&)>& adjust = {},
               std::vector<std::string> args = {"tovra-desktop"}) {
        weft::AppContext context = create_app_context(program_asset_tables());
        // A socket of its own, so that a running program or another test process is never
        // taken for this one's first copy (which would end the test process).
        context.configuration.identifier += ".test" + std::to_string(::getpid());
        if (adjust) {
            adjust(context);
        }
        auto backend = std::make_unique<weft::headless::HeadlessBackend>();
        backend_ = backend.get();
        weft::Builder builder = make_desktop_builder();
        builder.backend(std::move(backend)).args(std::move(args));
        auto built = std::move(builder).build(std::move(context));
        ASSERT_TRUE(built.has_value()) << built.error().message();
        app_.emplace(std::move(*built));
        backend_->attach(*app_->handle().core());
    }
    void launch() {
        if (app_) {
            app_->start();
        }
    }

    void TearDown() override { app_.reset(); }

    weft::AppHandle handle() const { return app_->handle(); }
    weft::App& app() { return *app_; }
    weft::headless::HeadlessBackend& backend() const { return *backend_; }
    weft::headless::HeadlessWindow& main_window() const {
        auto* window = backend_->window("main");
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // Sends a page command from the main window's page and waits for its reply.
    weft::PageReply call(std::string command, std::string args = "{}",
                         const std::string& window = "main") const {
        auto reply = backend_->invoke(window, std::move(command), std::move(args));
        const bool ready = backend_->pump_until(
            [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        EXPECT_TRUE(ready) << "no reply";
        return ready ? reply.get() : weft::PageReply{false, "\"timed out\""};
    }

    // Every payload of `event` that native listeners receive from now on.
    std::shared_ptr<std::vector<std::string>> record(const std::string& event) const {
        auto seen = std::make_shared<std::vector<std::string>>();
        handle().listen(event, [seen](const weft::Event& e) { seen->push_back(e.payload); });
        return seen;
    }

  private:
    std::optional<weft::App> app_;
    weft::headless::HeadlessBackend* backend_ = nullptr;
};

}  // namespace tovra::testing
