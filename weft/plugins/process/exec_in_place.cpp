#include "weft/plugins/process/exec_in_place.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

extern char** environ;

namespace weft::plugins {

namespace {

// The descriptors the process has open, read before any flag changes so that the listing's
// own descriptor is not among those changed.
std::vector<int> open_descriptors() {
    std::vector<int> fds;
    DIR* directory = ::opendir("/proc/self/fd");
    if (directory == nullptr) {
        return fds;
    }
    const int own = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name(entry->d_name);
        int fd = -1;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), fd);
        if (error == std::errc() && end == name.data() + name.size() && fd != own) {
            fds.push_back(fd);
        }
    }
    ::closedir(directory);
    return fds;
}

// Leaves nothing but the standard streams to the new image, whichever library opened a
// descriptor without O_CLOEXEC. Flags rather than closes, so a failed exec loses nothing.
Result<void> mark_descriptors_close_on_exec() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return {};
    }
    // Kernels before 5.11 lack the flag: set it one descriptor at a time.
    const auto fds = open_descriptors();
    if (fds.empty()) {
        return fail("cannot restart: the open files cannot be listed");
    }
    for (const int fd : fds) {
        if (fd <= 2) {
            continue;
        }
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags < 0 || ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) != 0) {
            return fail(std::string("cannot restart: ") + std::strerror(errno));
        }
    }
    return {};
}

}  // namespace

Result<void> exec_in_place(const std::filesystem::path& program,
                           const std::vector<std::string>& args) {
    if (args.empty()) {
        return fail("cannot restart: no arguments to start the program with");
    }
    if (auto marked = mark_descriptors_close_on_exec(); !marked) {
        return marked;
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::fflush(nullptr);
    // The signal mask survives exec: a caller on a thread that blocks signals (as the async
    // run time's workers do) would otherwise start a program that cannot be stopped.
    sigset_t all{};
    sigset_t previous{};
    ::sigemptyset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    ::execve(program.c_str(), argv.data(), environ);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return fail("cannot restart " + program.string() + ": " + std::strerror(errno));
}

}  // namespace weft::plugins
