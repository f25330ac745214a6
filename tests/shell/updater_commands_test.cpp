// The updater's page commands through the real bridge path on the headless backend: a check
// from the page, a download whose progress reaches the page's callback, and an install that
// only a package signed by the configured key gets through.

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "shell_fixture.hpp"
#include "tests/weft/updater/release_server.hpp"
#include "weft/bridge/bridge_script.hpp"
#include "weft/plugins/updater/updater_state.hpp"

namespace tovra::testing {
namespace {

using nlohmann::json;
using weft::testing::MinisignKey;
using weft::testing::read_text;
using weft::testing::write_text;

// The package the tests install: a program the updater accepts for this machine.
const std::string kNewProgram = "#!/bin/sh\necho new\n";

// Each test gets its own certificates, release server, minisign key and a stand-alone "old"
// program file, then starts the shell with the updater's endpoint on that server and its public
// key set to the test key; the server routes are empty until a test calls serve_release or
// set_routes.
class UpdaterCommandsTest : public ShellTest {
  protected:
    void SetUp() override {
        // The certificates are written into dir_ before the server is built on that directory, and
        // the same directory's ca.pem is what the shell is told to trust.
        weft::testing::make_test_certificates(dir_.path());
        server_.emplace(dir_.path());
        key_ = MinisignKey::generate(dir_.path(), "release");
        // The program file starts as the text "old" with mode 0755, so a test can tell by its
        // content alone whether an install has replaced it.
        program_ = program_dir_.path() / "tovra-desktop";
        write_text(program_, "old");
        ::chmod(program_.c_str(), 0755);
        start([this](weft::AppContext& context) {
            auto& updater = context.configuration.plugins["updater"];
            // The test routes expect this template to expand to linux/x86_64/1.0.5 for this build,
            // the path serve_release announces on.
            updater["endpoints"] = json::array(
                {server_->origin() + "/desktop/updates/{{target}}/{{arch}}/{{current_version}}"});
            updater["pubkey"] = key_.pubkey_setting();
            context.trusted_certificate_files = {(dir_.path() / "ca.pem").string()};
        });
        // Set after start, so that an install writes program_, the file the tests read back.
        handle().try_state<weft::plugins::UpdaterState>()->set_install_target(program_);
    }

    // Announces 1.0.6 with `bytes` as its package, signed with `signature` (the key's by
    // default).
    void serve_release(const std::string& bytes, std::optional<std::string> signature = {}) {
        // The signature is made over the very file the server hands out, so by default it matches
        // the downloaded bytes; a caller's `signature` replaces it, for example with text that is
        // not a signature at all.
        const auto file = dir_.path() / "package";
        write_text(file, bytes);
        const std::string signed_text = key_.sign(file);
        // set_routes replaces every route: the release document, whose only platform entry is
        // linux-x86_64, and /package, which serves the package file.
        server_->set_routes({{"/desktop/updates/linux/x86_64/1.0.5",
                              {{"body", json{{"version", "1.0.6"},
                                             {"notes", "Notes"},
                                             {"pub_date", "2026-01-02T03:04:05Z"},
                                             {"platforms",
                                              {{"linux-x86_64",
                                                {{"url", server_->origin() + "/package"},
                                                 {"signature", signature.value_or(signed_text)}}}}}}
                                            .dump()}}},
                             {"/package", {{"file", file.string()}}}});
    }

    // Channel messages the main window's page received on channel `id`.
    std::vector<std::string> channel_messages(std::uint64_t id) const {
        // Scripts are scanned in the order the window ran them and only exact delivery scripts for
        // `id` with one of three expected messages are kept, so the result shows delivery order
        // and ignores every other script, including messages for other channels or with other
        // lengths.
        std::vector<std::string> messages;
        for (const auto& script : main_window().scripts) {
            for (const auto& message :
                 {json{{"event", "Started"}, {"contentLength", kNewProgram.size()}},
                  json{{"event", "Finished"}},
                  json{{"event", "Progress"}, {"chunkLength", kNewProgram.size()}}}) {
                if (script == weft::make_channel_delivery_script(id, message.dump())) {
                    messages.push_back(message.dump());
                }
            }
        }
        return messages;
    }

    weft::testing::TempDir dir_;
    weft::testing::TempDir program_dir_;
    std::optional<weft::testing::ReleaseServer> server_;
    MinisignKey key_;
    std::filesystem::path program_;
};

// One release flows through check, download and install, and the program file changes only at the
// install step.
TEST_F(UpdaterCommandsTest, CheckDownloadWithProgressThenInstall) {
    serve_release(kNewProgram);
    const auto checked = call("plugin:updater|check");
    ASSERT_TRUE(checked.ok) << checked.json;
    const json update = json::parse(checked.json);
    EXPECT_EQ(update["version"], "1.0.6");
    EXPECT_EQ(update["currentVersion"], "1.0.5");
    EXPECT_EQ(update["body"], "Notes");
    EXPECT_EQ(update["date"], "2026-01-02T03:04:05Z");
    // The check hands back a resource id; download and install name the update only by it.
    const std::uint64_t rid = update["rid"];

    // Nothing downloaded yet: nothing to install.
    EXPECT_FALSE(call("plugin:updater|install", json{{"rid", rid}}.dump()).ok);

    // The {"__weftChannel": 42} object makes onEvent a channel, so progress is delivered to the
    // page as channel 42 scripts.
    const auto downloaded = call("plugin:updater|download",
                                 json{{"rid", rid}, {"onEvent", {{"__weftChannel", 42}}}}.dump());
    ASSERT_TRUE(downloaded.ok) << downloaded.json;
    // The result of the wait is not checked; if fewer than three messages arrive, the next
    // expectation shows what did.
    backend().pump_until([&] { return channel_messages(42).size() >= 3; });
    // The 19-byte package is expected to arrive as a single Progress chunk whose length equals the
    // Started contentLength.
    EXPECT_EQ(channel_messages(42),
              (std::vector<std::string>{
                  json{{"event", "Started"}, {"contentLength", kNewProgram.size()}}.dump(),
                  json{{"event", "Progress"}, {"chunkLength", kNewProgram.size()}}.dump(),
                  R"({"event":"Finished"})"}));
    // A download by itself leaves the installed program untouched.
    EXPECT_EQ(read_text(program_), "old");

    const auto installed = call("plugin:updater|install", json{{"rid", rid}}.dump());
    ASSERT_TRUE(installed.ok) << installed.json;
    EXPECT_EQ(read_text(program_), kNewProgram);
}

TEST_F(UpdaterCommandsTest, AnUnsignedPackageIsRefusedByDownloadAndInstall) {
    // The served signature is base64 of text that is not a minisign signature, so verification
    // against the configured key has to fail.
    serve_release("bad", MinisignKey::base64("untrusted comment: x\nnot a signature\n"));
    const auto checked = call("plugin:updater|check");
    ASSERT_TRUE(checked.ok) << checked.json;
    const std::uint64_t rid = json::parse(checked.json)["rid"];
    // The combined command is refused with an error that mentions the signature.
    const auto refused = call("plugin:updater|download_and_install", json{{"rid", rid}}.dump());
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.json.find("signature"), std::string::npos) << refused.json;
    // A refused download leaves nothing for a later install to use, and the program keeps its old
    // content.
    EXPECT_FALSE(call("plugin:updater|install", json{{"rid", rid}}.dump()).ok);
    EXPECT_EQ(read_text(program_), "old");
}

// Each command holds a worker for as long as the server takes: a page that asks again while
// one is under way is refused rather than allowed to take every worker.
TEST_F(UpdaterCommandsTest, OneCheckAtATime) {
    // Every path hangs, so the first check holds its worker until the stall limit (two seconds
    // here, the second argument of set_limits).
    server_->set_routes({{"*", {{"hang", true}}}});
    handle().try_state<weft::plugins::UpdaterState>()->set_limits(std::chrono::seconds(5),
                                                                  std::chrono::seconds(2));
    // invoke returns a future, so the first check is still in progress when the second one is
    // made.
    auto first = backend().invoke("main", "plugin:updater|check", "{}");
    const auto second = call("plugin:updater|check");
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.json, R"("an update check is already in progress")");

    // Pumps for up to 20 seconds of real time until the hanging check gives up; it ends in failure
    // because the server never answers.
    ASSERT_TRUE(backend().pump_until(
        [&] { return first.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(20)));
    EXPECT_FALSE(first.get().ok);
    // Once the first check is over, the one-at-a-time guard no longer blocks: a 204 answer yields
    // a successful check with null, meaning no update.
    server_->set_routes({{"*", {{"status", 204}}}});
    const auto again = call("plugin:updater|check");
    ASSERT_TRUE(again.ok) << again.json;
    EXPECT_EQ(again.json, "null");
}

TEST_F(UpdaterCommandsTest, BadArgumentsAreRefused) {
    // Refused in turn: no rid, a string rid, a negative rid, a rid no check has handed out, and an
    // onEvent that is a bare number rather than a channel object.
    for (const char* args : {"{}", R"({"rid": "1"})", R"({"rid": -1})", R"({"rid": 99})",
                             R"({"rid": 1, "onEvent": 5})"}) {
        EXPECT_FALSE(call("plugin:updater|download", args).ok) << args;
    }
    // A check still succeeds after all these refusals.
    server_->set_routes({{"*", {{"status", 204}}}});
    const auto none = call("plugin:updater|check");
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.json, "null");
}

}  // namespace
}  // namespace tovra::testing
