/*
 * Helpers that give updater tests real outside peers by spawning command-line tools: a python3
 * release server, a certificate script and minisign. ReleaseServer reads its port from the child's
 * first stdout line. It is then steered through files in its directory, with routes written to
 * routes.json and requests read back from requests.jsonl. MinisignKey runs minisign and
 * Base64-encodes the files it writes. Failures are recorded through gtest macros, and helpers
 * carry on with zero or empty results afterwards.
 */
#pragma once

// Real peers for updater tests: a release server over HTTPS on loopback with a test CA made by
// openssl, and minisign key pairs and signatures made by the `minisign` command.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

// Declared for posix_spawn, which passes the current environment to each child.
extern char** environ;

namespace weft::testing {

// Reads the whole file as bytes; a missing file yields an empty string.
inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_text(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Owns a unique directory under the system temp path and deletes it, with its contents, on
// destruction. Copying is disabled, so only one owner ever removes it.
class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "weft-updater-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        // Owner permissions are restored first, so a test that locked the directory does not block
        // remove_all. Errors are ignored so the destructor cannot throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Runs a program (looked up on PATH) with standard input, output and error on /dev/null;
// returns its exit status, or -1.
inline int run_program(const std::vector<std::string>& argv) {
    // Builds the null-terminated char* array posix_spawnp expects; the strings stay owned by argv,
    // which outlives the spawn.
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0 to 2 are reopened on /dev/null in the child: read-only for input, write-only
    // for output and error.
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    pid_t pid = 0;
    // posix_spawnp searches PATH for args[0]; a nonzero return means no child was started.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // -1 also covers a child that ended by a signal instead of exiting.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// A test CA and a server certificate for localhost and 127.0.0.1, made in `dir`.
inline void make_test_certificates(const std::filesystem::path& dir) {
    // ASSERT inside a void helper returns only from this helper, so a caller that must stop has to
    // check for a fatal failure itself.
    ASSERT_EQ(run_program({"sh", TOVRA_SOURCE_DIR "/tests/e2e/make_test_certs.sh", dir}), 0);
}

// Starts the server script in the constructor and stops it in the destructor. The port is read
// from the first line the script prints.
class ReleaseServer {
  public:
    // Serves from `dir`, which must hold the test certificates unless `plain_http`.
    explicit ReleaseServer(std::filesystem::path dir, bool plain_http = false)
        : dir_(std::move(dir)) {
        // The pipe's write end becomes the child's stdout. The parent closes its own copy after
        // spawning, so read reaches end of file if the child exits before printing a newline.
        int out[2];
        if (::pipe(out) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        std::string script = TOVRA_SOURCE_DIR "/tests/weft/updater/release_server.py";
        std::string dir_text = dir_.string();
        std::string plain = "--http";
        // const_cast is needed because spawn takes non-const char pointers; the strings are locals
        // that live past the spawn.
        std::vector<char*> args = {const_cast<char*>("python3"), script.data(), dir_text.data()};
        if (plain_http) {
            args.push_back(plain.data());
        }
        args.push_back(nullptr);
        const int spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            ADD_FAILURE() << "cannot start the release server";
            pid_ = -1;
            return;
        }
        std::string line;
        char c = 0;
        // Reads one byte at a time up to the first newline, so nothing past the port line is
        // consumed. The read blocks until the server prints that line or closes stdout.
        while (::read(out[0], &c, 1) == 1 && c != '\n') {
            line.push_back(c);
        }
        ::close(out[0]);
        // An empty line gives port 0 and a recorded failure; std::stoi throws if the line is not a
        // number.
        port_ = line.empty() ? 0 : std::stoi(line);
        if (port_ == 0) {
            ADD_FAILURE() << "the release server did not start";
        }
    }
    ReleaseServer(const ReleaseServer&) = delete;
    ReleaseServer& operator=(const ReleaseServer&) = delete;
    // Sends SIGTERM and then waits, so no server outlives the test. Both steps are skipped when
    // starting failed and pid_ is -1.
    ~ReleaseServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    [[nodiscard]] int port() const { return port_; }
    // Uses the name localhost, which the test certificate covers.
    [[nodiscard]] std::string origin(std::string_view scheme = "https") const {
        return std::string(scheme) + "://localhost:" + std::to_string(port_);
    }

    // Writes a temporary file and renames it over routes.json, so the server never reads a
    // half-written file. rename within one directory replaces the file atomically on POSIX.
    void set_routes(const nlohmann::json& routes) const {
        const auto temporary = dir_ / "routes.json.tmp";
        write_text(temporary, routes.dump());
        std::filesystem::rename(temporary, dir_ / "routes.json");
    }
    // Replaces all routes with a single path.
    void route(const std::string& path, const nlohmann::json& answer) const {
        set_routes({{path, answer}});
    }

    // Every request so far: {"path", "headers"}.
    [[nodiscard]] std::vector<nlohmann::json> requests() const {
        // Each line of requests.jsonl is parsed as one JSON value, and a malformed line makes
        // parse throw. A missing file gives an empty list.
        std::vector<nlohmann::json> seen;
        std::istringstream lines(read_text(dir_ / "requests.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            seen.push_back(nlohmann::json::parse(line));
        }
        return seen;
    }

  private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A minisign key pair made by the real command, without a password.
struct MinisignKey {
    std::filesystem::path public_file;
    std::filesystem::path secret_file;

    static MinisignKey generate(const std::filesystem::path& dir, const std::string& name) {
        MinisignKey key{dir / (name + ".pub"), dir / (name + ".key")};
        // A failed run is recorded, but the key paths are returned anyway.
        EXPECT_EQ(run_program({"minisign", "-G", "-W", "-f", "-p", key.public_file.string(), "-s",
                               key.secret_file.string()}),
                  0);
        return key;
    }

    // The `pubkey` setting: Base64 of the whole public-key file.
    [[nodiscard]] std::string pubkey_setting() const { return base64(read_text(public_file)); }

    // The release document's `signature` for `file`: Base64 of its .minisig (prehashed unless
    // `legacy`).
    [[nodiscard]] std::string sign(const std::filesystem::path& file, bool legacy = false) const {
        // -x writes the signature beside the file, so it can be read back and encoded.
        const auto signature = file.string() + ".minisig";
        std::vector<std::string> argv = {"minisign", "-S",          "-s", secret_file.string(),
                                         "-m",       file.string(), "-x", signature};
        if (legacy) {
            argv.emplace_back("-l");
        }
        EXPECT_EQ(run_program(argv), 0);
        return base64(read_text(signature));
    }

    // Standard Base64 with = padding. For "ab" (0x61 0x62), v is 0x616200, which gives the indices
    // 24, 22 and 8 and so YWI=.
    static std::string base64(std::string_view bytes) {
        static constexpr char kTable[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const auto at = [&](std::size_t index) -> unsigned {
            return static_cast<unsigned char>(bytes[index]);
        };
        std::string out;
        std::size_t i = 0;
        // The condition i + 2 < size keeps the loop to whole triples, so the reads at i + 1 and i
        // + 2 stay in bounds.
        for (; i + 2 < bytes.size(); i += 3) {
            const unsigned v = (at(i) << 16U) | (at(i + 1) << 8U) | at(i + 2);
            out += {kTable[v >> 18U], kTable[(v >> 12U) & 63U], kTable[(v >> 6U) & 63U],
                    kTable[v & 63U]};
        }
        // After the loop, 0, 1 or 2 bytes remain. One byte gives two characters and ==, two bytes
        // give three characters and =, and zero bytes add nothing.
        if (i + 1 == bytes.size()) {
            const unsigned v = at(i) << 16U;
            out += {kTable[v >> 18U], kTable[(v >> 12U) & 63U], '=', '='};
        } else if (i + 2 == bytes.size()) {
            const unsigned v = (at(i) << 16U) | (at(i + 1) << 8U);
            out += {kTable[v >> 18U], kTable[(v >> 12U) & 63U], kTable[(v >> 6U) & 63U], '='};
        }
        return out;
    }
};

}  // namespace weft::testing
