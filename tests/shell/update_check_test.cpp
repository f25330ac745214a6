// The one update check of a launch, in the real shell on the headless backend, against a real
// HTTPS release server on loopback; time is the backend's virtual clock.

#include "src/lib/update_check.hpp"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "shell_fixture.hpp"
#include "tests/weft/updater/release_server.hpp"
#include "weft/plugins/updater/updater_state.hpp"

namespace tovra::testing {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;

constexpr const char* kPath = "/desktop/updates/linux/x86_64/1.0.5";

class UpdateCheckTest : public ShellTest {
  protected:
    static void SetUpTestSuite() {
        tls_ = new weft::testing::TempDir();
        weft::testing::make_test_certificates(tls_->path());
    }
    static void TearDownTestSuite() { delete tls_; }

    void SetUp() override {
        // A server of each test's own, so that its request log starts empty.
        for (const char* name : {"server-chain.pem", "server.key"}) {
            std::filesystem::copy_file(tls_->path() / name, dir_.path() / name);
        }
        server_.emplace(dir_.path());
    }

    // Starts the program with its update endpoint on the test server.
    void start_program() {
        start([this](weft::AppContext& context) {
            context.configuration.plugins["updater"]["endpoints"] = json::array(
                {server_->origin() + "/desktop/updates/{{target}}/{{arch}}/{{current_version}}"});
            context.trusted_certificate_files = {(tls_->path() / "ca.pem").string()};
        });
        handle().try_state<weft::plugins::UpdaterState>()->set_limits(std::chrono::seconds(2),
                                                                      std::chrono::seconds(1));
        wait_for_task();
    }

    // The update-check task is the one sleeper of the launch; the wait starts once the task
    // first runs on a worker, so the clock is advanced only after that.
    void wait_for_task() const {
        EXPECT_TRUE(backend().pump_until([&] { return backend().clock().sleepers() == 1; }));
    }
    void advance(milliseconds by) const { backend().clock().advance(by); }

    // Waits (real time) until the server has seen `count` requests and the task is gone.
    void settle(std::size_t count) const {
        backend().pump_until([&] { return server_->requests().size() >= count; },
                             std::chrono::seconds(10));
        // The answer's way back: the check finishes and emits through the loop.
        for (int i = 0; i < 20; ++i) {
            backend().pump();
            std::this_thread::sleep_for(milliseconds(10));
        }
    }

    static json document(const std::string& version) {
        return {{"status", 200},
                {"body",
                 json{{"version", version}, {"url", "https://dl.example/pkg"}, {"signature", "sig"}}
                     .dump()}};
    }

    weft::testing::TempDir dir_;
    std::optional<weft::testing::ReleaseServer> server_;
    inline static weft::testing::TempDir* tls_ = nullptr;
};

TEST_F(UpdateCheckTest, NothingBeforeEightSecondsThenOneRequestAndTheEvent) {
    server_->route(kPath, document("v1.0.6"));
    start_program();
    const auto seen = record("desktop:update-available");
    EXPECT_TRUE(
        call("plugin:event|listen", R"({"event": "desktop:update-available", "handler": 7})").ok);

    advance(UPDATE_CHECK_DELAY - milliseconds(1));
    std::this_thread::sleep_for(milliseconds(200));
    backend().pump();
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_EQ(backend().clock().sleepers(), 1U);

    advance(milliseconds(1));
    ASSERT_TRUE(backend().pump_until([&] { return !seen->empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(*seen, std::vector<std::string>{"\"1.0.6\""});
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0]["path"], kPath);
    // The page hears it too.
    bool delivered = false;
    for (const auto& script : main_window().scripts) {
        delivered = delivered || (script.find("desktop:update-available") != std::string::npos &&
                                  script.find("1.0.6") != std::string::npos);
    }
    EXPECT_TRUE(delivered);

    // No second check later in the launch.
    advance(std::chrono::hours(24));
    settle(1);
    EXPECT_EQ(server_->requests().size(), 1U);
    EXPECT_EQ(seen->size(), 1U);
}

TEST_F(UpdateCheckTest, AnswersWithoutANewerReleaseAreSilent) {
    const std::vector<json> answers = {
        {{"status", 204}},
        document("1.0.5"),
        document("1.0.5-rc.1"),
        {{"status", 500}},
        {{"status", 404}},
        {{"status", 200}, {"body", "{\"version\": "}},
        {{"status", 200},
         {"body", json{{"version", "1.0.6"}, {"url", "https://dl.example/pkg"}}.dump()}},
        {{"status", 200},
         {"body",
          json{{"version", "1.0.6"},
               {"platforms", {{"darwin-aarch64", {{"url", "https://dl/x"}, {"signature", "s"}}}}}}
              .dump()}},
        {{"hang", true}},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.dump());
        server_->route(kPath, answer);
        const std::size_t before = server_->requests().size();
        start_program();
        const auto seen = record("desktop:update-available");
        advance(UPDATE_CHECK_DELAY);
        settle(before + 1);
        // A hanging server gives up after the stall limit (one second here).
        std::this_thread::sleep_for(milliseconds(answer.contains("hang") ? 1500 : 0));
        settle(before + 1);
        EXPECT_EQ(server_->requests().size(), before + 1);
        EXPECT_TRUE(seen->empty());
        TearDown();
    }
}

TEST_F(UpdateCheckTest, AnUnreachableServerIsSilent) {
    const std::string origin = server_->origin();
    server_.reset();  // nobody listens there any more
    start([&](weft::AppContext& context) {
        context.configuration.plugins["updater"]["endpoints"] =
            json::array({origin + "/desktop/updates/{{target}}/{{arch}}/{{current_version}}"});
        context.trusted_certificate_files = {(tls_->path() / "ca.pem").string()};
    });
    const auto seen = record("desktop:update-available");
    wait_for_task();
    advance(UPDATE_CHECK_DELAY);
    for (int i = 0; i < 50; ++i) {
        backend().pump();
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_TRUE(seen->empty());
}

}  // namespace
}  // namespace tovra::testing
