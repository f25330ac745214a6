// Packages signed by the real minisign command, served over HTTPS on loopback: only what the
// configured key signed is handed on or installed; everything else leaves the program as it was.

#include "weft/plugins/updater/update_package.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/weft/updater/release_server.hpp"
#include "weft/plugins/updater/executable_format.hpp"

namespace weft::plugins {
namespace {

using nlohmann::json;
using testing::MinisignKey;
using testing::read_text;
using testing::ReleaseServer;
using testing::TempDir;
using testing::write_text;

// The program the updater starts from. Every refused case must leave exactly these bytes in place,
// and SignedPackagesInstallInBothForms writes them back between its two installs.
const std::string kOldProgram = "#!/bin/sh\necho old program\n";

// The certificates, the release server and both minisign keys live for the whole suite. Each test
// gets its own target directory with a fresh copy of the old program and an updater state aimed at
// it.
class UpdatePackage : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        // Certificates come first because the server is built over the same directory right after,
        // and make_state trusts that directory's ca.pem.
        testing::make_test_certificates(dir_->path());
        server_ = new ReleaseServer(dir_->path());
        key_ = new MinisignKey(MinisignKey::generate(dir_->path(), "release"));
        // A second key pair that is never configured; it signs packages that must be refused as
        // another key's work.
        other_key_ = new MinisignKey(MinisignKey::generate(dir_->path(), "other"));
    }
    static void TearDownTestSuite() {
        // Deleted in the reverse order of creation, so the server goes before the directory it was
        // built on.
        delete other_key_;
        delete key_;
        delete server_;
        delete dir_;
    }

    void SetUp() override {
        // program_ sits alone in the test's own directory, and expect_old_program_intact relies on
        // it being the only entry there.
        program_ = target_dir_.path() / "tovra-desktop";
        write_text(program_, kOldProgram);
        ::chmod(program_.c_str(), 0755);
        // Each test starts out trusting the suite's release key over HTTPS only. Tests that need
        // another key or plain HTTP replace state_.
        state_ = make_state(key_->pubkey_setting(), false);
    }

    // Builds settings from a JSON section the way the program's config would. It then builds an
    // updater at version 1.0.5 that trusts only the suite's CA and installs over program_.
    std::unique_ptr<UpdaterState> make_state(const std::string& pubkey, bool insecure) const {
        json section = {{"pubkey", pubkey}, {"dangerousInsecureTransportProtocol", insecure}};
        auto settings = read_updater_settings(&section);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(settings);
        auto state = std::make_unique<UpdaterState>(
            std::move(*settings), SemVer{1, 0, 5},
            std::vector<std::string>{(dir_->path() / "ca.pem").string()});
        // Two-second limits keep a stalled transfer from holding a test for long.
        state->set_limits(std::chrono::seconds(2), std::chrono::seconds(2));
        state->set_install_target(program_);
        return state;
    }

    // A new package under `name`, served at /name, with the bytes it has at signing time.
    static std::filesystem::path package(const std::string& name, const std::string& bytes) {
        // Written into the suite directory, which outlives the test. A later call with the same
        // name replaces the earlier bytes, as the loop over "artifact" below does.
        const auto file = dir_->path() / name;
        write_text(file, bytes);
        return file;
    }

    // Every update announces 1.0.6, one patch above the state's 1.0.5, and points at path on the
    // HTTPS release server. The signature is passed through untouched, even when it is empty or
    // malformed.
    static Update update_for(const std::string& path, std::string signature) {
        Update update;
        update.version = "1.0.6";
        update.download_url = *Url::parse(server_->origin() + path);
        update.signature = std::move(signature);
        return update;
    }

    // Downloads and installs as the page's download_and_install does.
    Result<void> download_and_install(const Update& update) const {
        // No progress callbacks are given. A download error, from transport or verification, is
        // returned before install is ever reached.
        auto bytes = download_package(*state_, update, {});
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        return install_package(*state_, update, *bytes);
    }

    // Checks both that the bytes are unchanged and that the directory holds one entry. A refused
    // install may neither overwrite the program nor leave a partial download beside it.
    void expect_old_program_intact() const {
        EXPECT_EQ(read_text(program_), kOldProgram);
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(target_dir_.path())) {
            ++entries;
        }
        EXPECT_EQ(entries, 1U) << "a temporary file was left beside the program";
    }

    inline static TempDir* dir_ = nullptr;
    inline static ReleaseServer* server_ = nullptr;
    inline static MinisignKey* key_ = nullptr;
    inline static MinisignKey* other_key_ = nullptr;
    // Per-test members: a new target directory, the program path inside it, and the state built in
    // SetUp.
    TempDir target_dir_;
    std::filesystem::path program_;
    std::unique_ptr<UpdaterState> state_;
};

// Both minisign signature forms are accepted. key_->sign gets legacy as its second argument, and
// the trace labels the true case plain and the false case prehashed.
TEST_F(UpdatePackage, SignedPackagesInstallInBothForms) {
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "plain" : "prehashed");
        // The last byte differs per form, so each iteration installs its own file under its own
        // signature.
        const std::string bytes =
            std::string("#!/bin/sh\necho new program\n") + (legacy ? "l" : "p");
        const auto file = package(legacy ? "plain" : "prehashed", bytes);
        const std::string signature = key_->sign(file, legacy);
        server_->set_routes({{"/pkg", {{"file", file.string()}}}});

        // Filled by the callbacks: the length announced at start, the sum of chunk sizes, and how
        // many times finished ran.
        std::optional<std::uint64_t> announced;
        std::size_t received = 0;
        int finished = 0;
        auto downloaded = download_package(
            *state_, update_for("/pkg", signature),
            {.started = [&](std::optional<std::uint64_t> length) { announced = length; },
             .progress = [&](std::size_t chunk) { received += chunk; },
             .finished = [&] { ++finished; }});
        ASSERT_TRUE(downloaded) << downloaded.error().message();
        // The announced length and the summed chunks must both equal the package size, and
        // finished must fire exactly once.
        EXPECT_EQ(announced, bytes.size());
        EXPECT_EQ(received, bytes.size());
        EXPECT_EQ(finished, 1);

        auto installed = install_package(*state_, update_for("/pkg", signature), *downloaded);
        ASSERT_TRUE(installed) << installed.error().message();
        EXPECT_EQ(read_text(program_), bytes);
        // Masking st_mode with 07777 drops the file-type bits, so only the permission bits are
        // compared; the install must keep the 0755 that SetUp set.
        struct stat info{};
        ASSERT_EQ(::stat(program_.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777U, 0755U);
        // Restores the old program so the next form installs over the same starting point.
        write_text(program_, kOldProgram);
    }
}

// Each unsigned or wrongly signed variant must fail twice: through download_and_install and when
// its bytes go straight to install_package. Both times the program must be left as it was.
TEST_F(UpdatePackage, WhatTheKeyDidNotSignIsRefusedAndNothingIsInstalled) {
    const std::string bytes = "#!/bin/sh\necho new program\n";
    const auto good = package("good", bytes);
    const std::string signature = key_->sign(good);
    // tampered changes the content, truncated drops the last three bytes, and foreign keeps the
    // good bytes but is signed by the other key. Each case therefore differs from good in one way
    // only.
    const auto tampered = package("tampered", "#!/bin/sh\necho evil program\n");
    const auto truncated = package("truncated", bytes.substr(0, bytes.size() - 3));
    const auto foreign = package("foreign", bytes);
    const std::string foreign_signature = other_key_->sign(foreign);

    // The signature with its key id changed: minisign's key id sits after the two algorithm
    // bytes of the second line's Base64 payload.
    std::string minisig = read_text(good.string() + ".minisig");
    // Start of the second line of the .minisig file, just past its first newline.
    const auto line = minisig.find('\n') + 1;
    std::string payload = minisig.substr(line, minisig.find('\n', line) - line);
    // Each Base64 character carries six bits, so character 4 covers bits 24 to 29 of the decoded
    // payload. That lies inside the key id, which begins at bit 16 after the two algorithm bytes,
    // so swapping A and B changes only the id.
    payload[4] = payload[4] == 'A' ? 'B' : 'A';
    // The file is reassembled with its other lines as they were and Base64-encoded whole, the form
    // update_for passes on as a signature.
    const std::string wrong_id = MinisignKey::base64(minisig.substr(0, line) + payload +
                                                     minisig.substr(minisig.find('\n', line)));

    server_->set_routes({{"/good", {{"file", good.string()}}},
                         {"/tampered", {{"file", tampered.string()}}},
                         {"/truncated", {{"file", truncated.string()}}},
                         {"/foreign", {{"file", foreign.string()}}},
                         {"/missing", {{"status", 404}}}});
    struct Case {
        const char* what;
        std::string path;
        std::string signature;
    };
    // Signatures per case: the good one over other bytes, none at all, a string that is no
    // signature, the other key's, the altered key id, and the good one on a route that answers
    // 404.
    const std::vector<Case> cases = {
        {"tampered", "/tampered", signature},
        {"truncated", "/truncated", signature},
        {"unsigned", "/good", ""},
        {"not a signature", "/good", "bm90IGEgc2lnbmF0dXJl"},
        {"other key", "/foreign", foreign_signature},
        {"wrong key id", "/good", wrong_id},
        {"not found", "/missing", signature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = download_and_install(update_for(c.path, c.signature));
        ASSERT_FALSE(result);
        expect_old_program_intact();
        // The 404 route has no file to read back, so the direct install step is skipped.
        if (c.path == "/missing") {
            continue;
        }
        // Handed the served bytes directly, install refuses them too.
        const std::string served = read_text(dir_->path() / c.path.substr(1));
        auto direct = install_package(*state_, update_for(c.path, c.signature),
                                      std::vector<std::uint8_t>(served.begin(), served.end()));
        EXPECT_FALSE(direct);
        expect_old_program_intact();
    }
    // A configured key that is not one fails as clearly.
    state_ = make_state("not a key", false);
    EXPECT_FALSE(download_and_install(update_for("/good", signature)));
    expect_old_program_intact();
}

// The key signs every artifact of a release, not only this target's program: a signed file that
// cannot run here must not take the program's place.
TEST_F(UpdatePackage, SignedFilesThatAreNotProgramsForThisMachineAreRefused) {
    // A minimal header: magic and identification bytes padded to 16, a two-byte type, then the
    // machine value low byte first at offsets 18 and 19, padded out to 64 bytes.
    std::string other_elf =
        "\x7f"
        "ELF\x02\x01\x01";
    other_elf.resize(16, '\0');
    other_elf += std::string("\x02\x00", 2);
    // Picks whichever of the two values differs from kTargetElfMachine, so the header never names
    // this build's machine.
    const std::uint16_t other_machine = kTargetElfMachine == 62 ? 183 : 62;
    other_elf += static_cast<char>(other_machine & 0xffU);
    other_elf += static_cast<char>(other_machine >> 8U);
    other_elf.resize(64, '\0');
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each artifact is signed by the configured key, so only the format check can refuse it.
    const std::vector<Case> cases = {
        {"gzip tarball", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03tar", 13)},
        {"deb (ar archive)",
         "!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n2.0\n"},
        {"another processor's build", other_elf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = package("artifact", c.bytes);
        const std::string signature = key_->sign(file);
        server_->set_routes({{"/artifact", {{"file", file.string()}}}});
        auto result = download_and_install(update_for("/artifact", signature));
        ASSERT_FALSE(result);
        // rfind with position 0 can only match at the start, so this checks that the message
        // begins with the prefix.
        EXPECT_EQ(
            result.error().message().rfind("the package is not a program for this machine: ", 0),
            0U)
            << result.error().message();
        expect_old_program_intact();
    }
}

TEST_F(UpdatePackage, ASignedProgramForThisMachineInstalls) {
    // The running system's own /bin/true serves as a real program for this machine. An empty read
    // fails the test rather than installing nothing.
    const std::string bytes = read_text("/bin/true");
    ASSERT_FALSE(bytes.empty());
    const auto file = package("true", bytes);
    const std::string signature = key_->sign(file);
    server_->set_routes({{"/true", {{"file", file.string()}}}});
    auto result = download_and_install(update_for("/true", signature));
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(read_text(program_), bytes);
}

// A plain-HTTP download URL is refused while the insecure key is off, and downloads once a state
// with the key is built.
TEST_F(UpdatePackage, PlainHttpDownloadsOnlyWithTheInsecureKey) {
    TempDir plain_dir;
    ReleaseServer plain(plain_dir.path(), /*plain_http=*/true);
    const auto file = package("http-package", "#!/bin/sh\necho over http\n");
    const std::string signature = key_->sign(file);
    plain.set_routes({{"/pkg", {{"file", file.string()}}}});
    Update update = update_for("/pkg", signature);
    // Only the download URL is moved to the plain server; version and signature stay as update_for
    // made them.
    update.download_url = *Url::parse(plain.origin("http") + "/pkg");

    auto refused = download_package(*state_, update, {});
    ASSERT_FALSE(refused);
    // The refusal names https and comes before any connection, since the plain server records no
    // request.
    EXPECT_NE(refused.error().message().find("https"), std::string::npos);
    EXPECT_TRUE(plain.requests().empty());

    // make_state also resets the install target and limits, so only the insecure flag differs from
    // SetUp's state.
    state_ = make_state(key_->pubkey_setting(), /*insecure=*/true);
    auto allowed = download_package(*state_, update, {});
    ASSERT_TRUE(allowed) << allowed.error().message();
}

}  // namespace
}  // namespace weft::plugins
