// The update-server contract against a real HTTPS server on loopback.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/weft/updater/release_server.hpp"
#include "weft/plugins/updater/updater.hpp"

namespace weft::plugins {
namespace {

using nlohmann::json;
using testing::ReleaseServer;
using testing::TempDir;

// The path the endpoint template fills to: target linux, arch x86_64 and the state's version
// 1.0.5. Each check_answer routes its answer here.
constexpr const char* kPath = "/desktop/updates/linux/x86_64/1.0.5";

// One HTTPS release server and its certificate directory are shared across the suite. Each check
// builds a fresh state and updater, so nothing carries over from one check to the next.
class UpdaterCheck : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        tls_ = new TempDir();
        testing::make_test_certificates(tls_->path());
        server_ = new ReleaseServer(tls_->path());
    }
    static void TearDownTestSuite() {
        delete server_;
        delete tls_;
    }

    static std::string endpoint(const std::string& origin) {
        // A template with all three placeholders the updater fills on each check.
        return origin + "/desktop/updates/{{target}}/{{arch}}/{{current_version}}";
    }

    // An updater for `endpoints`, trusting the test CA, with short limits.
    static std::unique_ptr<UpdaterState> state(const std::vector<std::string>& endpoints,
                                               bool trust = true, json extra = json::object()) {
        // extra supplies the dangerous* flags; endpoints and an empty pubkey are then set over it.
        json section = std::move(extra);
        section["endpoints"] = endpoints;
        section["pubkey"] = "";
        auto settings = read_updater_settings(&section);
        EXPECT_TRUE(settings) << settings.error().message();
        std::vector<std::string> trusted;
        if (trust) {
            trusted.push_back((tls_->path() / "ca.pem").string());
        }
        // If the settings were refused, the EXPECT above has already failed. A state with default
        // settings is built anyway so the test can go on.
        auto result = std::make_unique<UpdaterState>(settings.value_or(UpdaterSettings{}),
                                                     SemVer{1, 0, 5}, trusted);
        // Short limits keep the stalled-server cases in TransportFailures well under their
        // ten-second bound.
        result->set_limits(std::chrono::seconds(2), std::chrono::seconds(1));
        return result;
    }

    static Result<std::optional<Update>> check(const std::unique_ptr<UpdaterState>& state) {
        // Updater::build can fail, as it does with no endpoints, and that error is returned in
        // place of a check result.
        auto updater = Updater::build(*state);
        if (!updater) {
            return std::unexpected(updater.error());
        }
        return updater->check();
    }

    static Result<std::optional<Update>> check_answer(const json& answer) {
        // Routes one answer at kPath, then checks against that server alone.
        server_->route(kPath, answer);
        return check(state({endpoint(server_->origin())}));
    }

    // A complete release document with every field the check reads; tests erase or alter single
    // fields of it.
    static json document(const std::string& version) {
        return {{"version", version},
                {"notes", "n"},
                {"pub_date", "2026-01-02T03:04:05Z"},
                {"url", "https://dl.example/pkg"},
                {"signature", "sig"}};
    }

    // The server answer: status 200 with the document serialised as body text.
    static json ok(const json& body) { return {{"status", 200}, {"body", body.dump()}}; }

    inline static TempDir* tls_ = nullptr;
    inline static ReleaseServer* server_ = nullptr;
};

TEST_F(UpdaterCheck, TheVersionDecision) {
    struct Case {
        std::string announced;
        std::optional<std::string> offered;
    };
    const std::vector<Case> cases = {
        {"1.0.5", std::nullopt},
        {"1.0.6", "1.0.6"},
        {"v1.0.6", "1.0.6"},
        {"vvv1.0.6", "1.0.6"},
        {"1.0.5+build.1", "1.0.5+build.1"},
        {"1.0.5-rc.1", std::nullopt},
        {"1.0.6-rc.1", "1.0.6-rc.1"},
        {"1.0.4", std::nullopt},
        {"0.9.9+build", std::nullopt},
    };
    for (const auto& c : cases) {
        auto result = check_answer(ok(document(c.announced)));
        ASSERT_TRUE(result) << c.announced << ": " << result.error().message();
        ASSERT_EQ(result->has_value(), c.offered.has_value()) << c.announced;
        // For an offered update every document field is carried over, plus the current version it
        // replaces.
        if (c.offered) {
            EXPECT_EQ((*result)->version, *c.offered);
            EXPECT_EQ((*result)->current_version, "1.0.5");
            EXPECT_EQ((*result)->notes, "n");
            EXPECT_EQ((*result)->date, "2026-01-02T03:04:05Z");
            EXPECT_EQ((*result)->download_url.href(), "https://dl.example/pkg");
            EXPECT_EQ((*result)->signature, "sig");
        }
    }
}

TEST_F(UpdaterCheck, OneGetWithTheContractsHeadersOnTheFilledPath) {
    // The server is shared by the suite, so only the requests made after this count belong to this
    // check.
    std::size_t before = server_->requests().size();
    // A 204 means no update. The check must have sent exactly one request, on the filled path,
    // with the JSON Accept header and the updater's user agent.
    auto result = check_answer({{"status", 204}});
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_FALSE(result->has_value());
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& request = requests.back();
    EXPECT_EQ(request["path"], kPath);
    EXPECT_EQ(request["headers"]["Accept"], "application/json");
    EXPECT_EQ(request["headers"]["User-Agent"], std::string(kUpdaterUserAgent));
}

// With a platforms map, linux-x86_64-app wins over linux-x86_64 when both are present. With
// neither, the check fails even for 1.0.5, which would otherwise offer nothing, so the entry is
// chosen before versions are compared.
TEST_F(UpdaterCheck, ThePlatformEntryIsChosenBeforeTheVersionDecision) {
    const json plain = {{"url", "https://dl.example/plain"}, {"signature", "p"}};
    const json app = {{"url", "https://dl.example/app"}, {"signature", "a"}};
    const json other = {{"url", "https://dl.example/mac"}, {"signature", "m"}};

    auto only_plain =
        check_answer(ok({{"version", "1.0.6"}, {"platforms", {{"linux-x86_64", plain}}}}));
    ASSERT_TRUE(only_plain && only_plain->has_value());
    EXPECT_EQ((*only_plain)->download_url.href(), "https://dl.example/plain");
    // target records which platform entry was taken.
    EXPECT_EQ((*only_plain)->target, "linux-x86_64");

    auto both =
        check_answer(ok({{"version", "1.0.6"},
                         {"platforms", {{"linux-x86_64", plain}, {"linux-x86_64-app", app}}}}));
    ASSERT_TRUE(both && both->has_value());
    EXPECT_EQ((*both)->download_url.href(), "https://dl.example/app");
    EXPECT_EQ((*both)->signature, "a");
    EXPECT_EQ((*both)->target, "linux-x86_64-app");

    for (const char* version : {"1.0.6", "1.0.5"}) {
        auto neither =
            check_answer(ok({{"version", version}, {"platforms", {{"darwin-aarch64", other}}}}));
        ASSERT_FALSE(neither) << version;
        // The error names the entry it looked for.
        EXPECT_NE(neither.error().message().find("linux-x86_64-app"), std::string::npos);
    }
}

TEST_F(UpdaterCheck, BadAnswersFail) {
    // Single-field faults made from a good document.
    json no_signature = document("1.0.6");
    no_signature.erase("signature");
    json bad_date = document("1.0.6");
    bad_date["pub_date"] = "yesterday";
    json by_name = document("1.0.6");
    // Without version, name is read instead, with its v prefix stripped as for version.
    by_name.erase("version");
    by_name["name"] = "v1.0.6";

    auto named = check_answer(ok(by_name));
    ASSERT_TRUE(named && named->has_value());
    EXPECT_EQ((*named)->version, "1.0.6");

    struct Case {
        json answer;
        std::string error_part;
    };
    // Non-2xx statuses all give kNoValidReleaseMessage: here a 500 carrying a valid document, a
    // 404 and a 302 with no Location.
    const std::vector<Case> cases = {
        {ok(no_signature), "no `signature`"},
        {ok(bad_date), "RFC 3339"},
        {{{"status", 200}, {"body", "{not json"}}, "not valid JSON"},
        {{{"status", 500}, {"body", document("1.0.6").dump()}},
         std::string(kNoValidReleaseMessage)},
        {{{"status", 404}, {"body", "gone"}}, std::string(kNoValidReleaseMessage)},
        {{{"status", 302}, {"body", ""}}, std::string(kNoValidReleaseMessage)},
    };
    for (const auto& c : cases) {
        auto result = check_answer(c.answer);
        ASSERT_FALSE(result) << c.answer.dump();
        EXPECT_NE(result.error().message().find(c.error_part), std::string::npos)
            << c.answer.dump() << " -> " << result.error().message();
    }
}

TEST_F(UpdaterCheck, EndpointsAreTriedInOrderAndTheLastErrorIsKept) {
    // a fails with 500, b offers 1.0.6, c answers JSON that is not an object, and d answers 204.
    server_->set_routes({{"/a/1.0.5", {{"status", 500}}},
                         {"/b/1.0.5", ok(document("1.0.6"))},
                         {"/c/1.0.5", {{"status", 200}, {"body", "[]"}}},
                         {"/d/1.0.5", {{"status", 204}}}});
    const std::string o = server_->origin();
    // A failing endpoint does not end the check; the next one is tried and its update returned.
    auto second = check(state({o + "/a/{{current_version}}", o + "/b/{{current_version}}"}));
    ASSERT_TRUE(second && second->has_value());

    // A bad document, then a non-2xx: the document's error is what remains.
    auto last = check(state({o + "/c/{{current_version}}", o + "/a/{{current_version}}"}));
    ASSERT_FALSE(last);
    EXPECT_NE(last.error().message().find("JSON object"), std::string::npos);

    // 204 ends the loop: later endpoints are not asked.
    const std::size_t before = server_->requests().size();
    // Counted beforehand, so the assertion below shows b was never asked after d's 204.
    auto none = check(state({o + "/d/{{current_version}}", o + "/b/{{current_version}}"}));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    EXPECT_EQ(server_->requests().size(), before + 1);

    EXPECT_FALSE(check(state({})));  // nothing to ask: the updater is not built
}

TEST_F(UpdaterCheck, TransportFailuresFailAndADeadServerCannotHoldTheCheck) {
    // Unreachable: a port nobody listens on.
    const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int free_port = ntohs(address.sin_port);
    ::close(closed);
    auto unreachable = check(state({endpoint("https://127.0.0.1:" + std::to_string(free_port))}));
    ASSERT_FALSE(unreachable);
    // The transport error text is expected to contain "failed".
    EXPECT_NE(unreachable.error().message().find("failed"), std::string::npos);

    // Accepts TCP and never speaks TLS: the connect limit ends it.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port reset to 0 so bind picks a new free port. length is reset too, since the earlier
    // getsockname wrote to it.
    address.sin_port = 0;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    length = sizeof address;
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    auto started = std::chrono::steady_clock::now();
    auto handshake =
        check(state({endpoint("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)))}));
    EXPECT_FALSE(handshake);
    // Ten seconds bounds the check far above the state's one- and two-second limits.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    ::close(silent);

    // Answers TLS, reads the request, never answers it: the stall limit ends it.
    started = std::chrono::steady_clock::now();
    auto hung = check_answer({{"hang", true}});
    EXPECT_FALSE(hung);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// Without the test CA the TLS check fails. With dangerousAcceptInvalidCerts the same server is
// accepted although its CA is not trusted.
TEST_F(UpdaterCheck, CertificatesAreCheckedUnlessTheSettingsSayOtherwise) {
    server_->route(kPath, ok(document("1.0.6")));
    const std::string by_name = endpoint(server_->origin());
    auto untrusted = check(state({by_name}, /*trust=*/false));
    ASSERT_FALSE(untrusted);
    auto relaxed = check(state({by_name}, false, {{"dangerousAcceptInvalidCerts", true}}));
    ASSERT_TRUE(relaxed) << relaxed.error().message();
    EXPECT_TRUE(relaxed->has_value());
}

// Plain HTTP is refused both by the settings reader and on redirect; only the insecure key lets it
// through.
TEST_F(UpdaterCheck, PlainHttpOnlyWithTheInsecureKey) {
    TempDir dir;
    ReleaseServer plain(dir.path(), /*plain_http=*/true);
    plain.route(kPath, ok(document("1.0.6")));
    // The settings reader refuses the endpoint ...
    json section = {{"endpoints", {endpoint(plain.origin("http"))}}};
    EXPECT_FALSE(read_updater_settings(&section));
    // ... and a redirect from https to http is not followed either.
    server_->route(kPath,
                   {{"status", 302}, {"headers", {{"Location", plain.origin("http") + kPath}}}});
    auto redirected = check(state({endpoint(server_->origin())}));
    EXPECT_FALSE(redirected);
    // The plain server saw nothing, so the redirect was refused rather than followed.
    EXPECT_TRUE(plain.requests().empty());

    // With the insecure key, the same http endpoint passes the reader and the check offers 1.0.6.
    auto allowed = check(state({endpoint(plain.origin("http"))}, true,
                               {{"dangerousInsecureTransportProtocol", true}}));
    ASSERT_TRUE(allowed) << allowed.error().message();
    EXPECT_TRUE(allowed->has_value());
}

}  // namespace
}  // namespace weft::plugins
