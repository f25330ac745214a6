// One update check against a release server on loopback (HTTPS, a test CA made with openssl
// when the benchmark starts): the wall time of a whole check (new connection, TLS handshake,
// GET, release document, decision) and the peak memory it adds to a process that has done
// everything else but never checked (`peak_rss_added_kB`: VmHWM after the checks minus VmHWM
// before the first one).
//
// Needs python3 and openssl on PATH; run it from anywhere.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "weft/plugins/updater/updater.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Returns VmHWM, the process's peak resident set in kB, or -1 if the line is missing. substr(6)
// drops the label and stol skips the spaces before the number.
long peak_rss_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// argv is taken by value so that data() yields the mutable char* that posix_spawnp wants. stdin
// always reads /dev/null. stdout goes to out_fd when it is not negative, and otherwise to
// /dev/null. stderr always goes to /dev/null. Returns -1 if the spawn fails.
pid_t spawn(std::vector<std::string> argv, int out_fd) {
    std::vector<char*> args;
    for (auto& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class LoopbackServer {
  public:
    // The steps run in order: temp directory, certificates, route file, server. Any failure
    // returns early and leaves port_ at 0, which BM_UpdateCheck reads as a server that did not
    // start.
    LoopbackServer() {
        std::string pattern = fs::temp_directory_path() / "weft-updater-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        dir_ = pattern;
        const pid_t certs =
            spawn({"sh", TOVRA_SOURCE_DIR "/tests/e2e/make_test_certs.sh", dir_.string()}, -1);
        int status = 0;
        // The route file is written only after the certificate script has exited with status 0.
        // ca() later points into the same directory.
        if (certs < 0 || ::waitpid(certs, &status, 0) != certs || status != 0) {
            return;
        }
        const nlohmann::json document = {
            {"version", "1.0.6"},
            {"notes", "Notes"},
            {"pub_date", "2026-01-02T03:04:05Z"},
            {"platforms",
             {{"linux-x86_64", {{"url", "https://localhost/p"}, {"signature", "s"}}}}}};
        // The route key is the endpoint template from BM_UpdateCheck with linux, x86_64 and 1.0.5
        // filled in. The document's version, 1.0.6, is above the current 1.0.5, so every check
        // finds an update.
        std::ofstream(dir_ / "routes.json") << nlohmann::json{
            {"/desktop/updates/linux/x86_64/1.0.5",
             {{"status", 200},
              {"body", document.dump()}}}}.dump();
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        pid_ = spawn(
            {"python3", TOVRA_SOURCE_DIR "/tests/weft/updater/release_server.py", dir_.string()},
            out[1]);
        ::close(out[1]);
        std::string line;
        char c = 0;
        // The server's first output line is read one byte at a time and taken as its port. The
        // parent closes its write end first, so the read ends if the server exits without writing.
        // If the spawn failed, the loop is skipped, the line stays empty and the port stays 0.
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') {
            line.push_back(c);
        }
        ::close(out[0]);
        port_ = line.empty() ? 0 : std::stoi(line);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    // Stops and reaps the server before removing its directory. The error_code overload keeps a
    // failed removal from throwing out of the destructor.
    ~LoopbackServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] fs::path ca() const { return dir_ / "ca.pem"; }

  private:
    fs::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

void BM_UpdateCheck(benchmark::State& state) {
    // Static, so the server and its certificates are made once per process and torn down at exit.
    static LoopbackServer server;
    if (server.port() == 0) {
        state.SkipWithError("the loopback release server did not start");
        return;
    }
    // The endpoint uses localhost and the port the server reported; the updater fills in the
    // braced fields.
    nlohmann::json section = {{"endpoints",
                               {"https://localhost:" + std::to_string(server.port()) +
                                "/desktop/updates/{{target}}/{{arch}}/{{current_version}}"}}};
    auto settings = weft::plugins::read_updater_settings(&section);
    // The current version 1.0.5 matches the route's path. The test CA file is passed as the one
    // extra certificate.
    const weft::plugins::UpdaterState updater_state(std::move(*settings), weft::SemVer{1, 0, 5},
                                                    {server.ca().string()});
    // Everything but the check itself is in place; the first check comes next.
    static const long idle_peak = peak_rss_kb();
    for (auto _ : state) {
        // The updater is built inside the loop, so each iteration pays for its own setup as well
        // as the check.
        auto updater = weft::plugins::Updater::build(updater_state);
        auto update = updater->check();
        // The outer test catches a failed check and the inner one a check that found no newer
        // release.
        if (!update || !update->has_value()) {
            state.SkipWithError("the check found no update");
            return;
        }
        benchmark::DoNotOptimize(update);
    }
    // idle_peak is static, so it is read once, on the first call, before any check. The counter is
    // the peak growth since then.
    state.counters["peak_rss_added_kB"] = static_cast<double>(peak_rss_kb() - idle_peak);
    state.counters["idle_peak_rss_kB"] = static_cast<double>(idle_peak);
}
BENCHMARK(BM_UpdateCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
