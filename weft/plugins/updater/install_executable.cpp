/*
 * Installs a new program file by writing it beside the old one and renaming it over the target,
 * and finds the running program's own path. install_executable resolves the target through
 * realpath, opens its directory once and does every later step relative to that descriptor, so the
 * temporary file and the rename share one directory. FileDescriptor closes descriptors and
 * TemporaryFile unlinks the temporary name when they leave scope. The directory is declared first,
 * so it is still open when the temporary file is removed on an early return.
 */
#include "weft/plugins/updater/install_executable.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace weft::plugins {

namespace {

std::string describe(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Move-only; a moved-from object holds -1, so a descriptor is closed by one owner only.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~FileDescriptor() { reset(); }

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // Closes now and reports the close's own failure (the last chance to hear of a failed
    // write on some file systems).
    int close() { return ::close(std::exchange(fd_, -1)); }
    void reset() {
        if (fd_ >= 0) {
            ::close(std::exchange(fd_, -1));
        }
    }

  private:
    int fd_;
};

// The temporary file in the target's directory; removed unless committed.
class TemporaryFile {
  public:
    TemporaryFile(int directory, std::string name)
        : directory_(directory), name_(std::move(name)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!committed_) {
            ::unlinkat(directory_, name_.c_str(), 0);
        }
    }
    [[nodiscard]] const std::string& name() const { return name_; }
    void commit() { committed_ = true; }

  private:
    int directory_;
    std::string name_;
    bool committed_ = false;
};

// Twelve random bytes, each reduced modulo the 36-character alphabet, give 12 name characters.
// getrandom may fill fewer bytes than asked, so it is called until all are filled, and an
// interrupted call is retried.
std::string random_suffix() {
    constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 12> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::abort();  // no entropy at all: nothing on this system would be safe
        }
        filled += static_cast<std::size_t>(got);
    }
    std::string suffix;
    for (const unsigned char byte : bytes) {
        suffix.push_back(kAlphabet[byte % kAlphabet.size()]);
    }
    return suffix;
}

// Loops because write may take only part of the buffer; each pass drops the bytes already written.
Result<void> write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(describe("cannot write the new program", errno));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

Result<void> install_executable(std::span<const std::uint8_t> bytes,
                                const std::filesystem::path& target) {
    // A link (say a launcher in ~/.local/bin) keeps pointing where it did; the file it points
    // to is what gets replaced.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(target.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) {
        return fail(
            describe("cannot find the program to replace (" + target.string() + ")", errno));
    }
    const std::filesystem::path path(resolved.get());
    const std::string directory_path = path.parent_path().string();
    const std::string file_name = path.filename().string();

    const FileDescriptor directory(
        ::open(directory_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid()) {
        return fail(describe("cannot open the program's directory", errno));
    }
    struct stat old{};
    if (::fstatat(directory.get(), file_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        return fail(describe("cannot read the program's file", errno));
    }
    // fstatat does not follow links here, so this sees the resolved entry itself; anything but a
    // regular file is refused.
    if (!S_ISREG(old.st_mode)) {
        return fail("the program to replace is not a regular file");
    }

    FileDescriptor file;
    std::string temporary_name;
    // O_EXCL never opens an existing file, so a name collision gives EEXIST and a new suffix is
    // tried, up to 16 times; any other error ends the install at once.
    for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
        temporary_name = "." + file_name + ".update-" + random_suffix();
        file = FileDescriptor(::openat(directory.get(), temporary_name.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!file.valid() && errno != EEXIST) {
            return fail(describe("cannot create the new program's file", errno));
        }
    }
    if (!file.valid()) {
        return fail("cannot create the new program's file: every name tried exists");
    }
    // Made only once the file exists, so its destructor unlinks the name on every return from here
    // until the rename.
    TemporaryFile temporary(directory.get(), temporary_name);

    if (auto written = write_all(file.get(), bytes); !written) {
        return written;
    }
    if (::fsync(file.get()) != 0) {
        return fail(describe("cannot sync the new program to disk", errno));
    }
    // Owner first: a change of owner clears the set-id bits, which the mode then restores
    // only for a file that kept the old owner.
    bool same_owner = old.st_uid == ::geteuid();
    if (::fchown(file.get(), old.st_uid, old.st_gid) == 0) {
        same_owner = true;
    }
    // A root-owned 04755 file replaced by an ordinary user: fchown fails, the euid differs, and
    // the new file gets 0755 without the set-user-id bit.
    const mode_t mode = same_owner ? (old.st_mode & 07777) : (old.st_mode & 0777);
    if (::fchmod(file.get(), mode) != 0) {
        return fail(describe("cannot set the new program's mode", errno));
    }
    // Closed before the rename, so an error reported only at close stops the install with the old
    // file in place.
    if (file.close() != 0) {
        return fail(describe("cannot write the new program", errno));
    }
    if (::renameat(directory.get(), temporary.name().c_str(), directory.get(), file_name.c_str()) !=
        0) {
        return fail(describe("cannot put the new program in place", errno));
    }
    // Marked only after the rename succeeds; the temporary name no longer exists then and must not
    // be unlinked.
    temporary.commit();
    // Makes the rename itself durable; a failure is still reported, though the new file is already
    // in place.
    if (::fsync(directory.get()) != 0) {
        return fail(
            describe("the new program is in place, but its directory could not be synced", errno));
    }
    return {};
}

Result<std::filesystem::path> current_executable() {
    // A function-local static is computed once, even under concurrent first calls, and a failure
    // is kept just like a success.
    static const Result<std::filesystem::path> resolved = []() -> Result<std::filesystem::path> {
        std::array<char, PATH_MAX> buffer{};
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return fail(describe("cannot find the running program", errno));
        }
        // readlink writes no terminator and cuts long paths silently, so a length that fills the
        // whole buffer may be truncated.
        if (static_cast<std::size_t>(length) >= buffer.size()) {
            return fail("cannot find the running program: its path is too long");
        }
        std::string path(buffer.data(), static_cast<std::size_t>(length));
        // The kernel's mark for a file already replaced or removed.
        if (path.ends_with(" (deleted)")) {
            return fail("the running program's file has been replaced or removed");
        }
        return std::filesystem::path(std::move(path));
    }();
    return resolved;
}

}  // namespace weft::plugins
