// What a restarted program reports: its pid, every argument, and every descriptor it was
// handed beyond the standard streams.

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::printf("pid:%d\n", static_cast<int>(::getpid()));
    for (int i = 0; i < argc; ++i) {
        std::printf("arg:%s\n", argv[i]);
    }
    // Lists open descriptors through the Linux /proc file system; exit code 2 means the listing
    // could not be opened.
    DIR* directory = ::opendir("/proc/self/fd");
    if (directory == nullptr) {
        return 2;
    }
    // The directory stream holds a descriptor of its own that shows up in its listing, so that one
    // is excluded along with 0, 1 and 2.
    const int own = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const int fd = std::atoi(name.c_str());
        if (fd > 2 && fd != own) {
            std::printf("fd:%d\n", fd);
        }
    }
    ::closedir(directory);
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 2;
    }
    std::array<char, 256> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), status) != nullptr) {
        if (std::strncmp(line.data(), "SigBlk:", 7) == 0) {
            // Prints the hex mask after the label with leading blanks skipped. fgets keeps the
            // newline, so none is added.
            std::printf("sigblk:%s", line.data() + 7 + std::strspn(line.data() + 7, " \t"));
        }
    }
    std::fclose(status);
    return 0;
}
