// Replacing a program's file: the new bytes and the old mode arrive by one rename, and every
// failure leaves the old file byte-identical with no temporary file behind.

#include "weft/plugins/updater/install_executable.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Declared here so posix_spawn can hand the test's own environment to the spawned programs.
extern char** environ;

namespace weft::plugins {
namespace {

namespace fs = std::filesystem;

// The buffer is sized from fs::file_size before reading, so it holds exactly the file's length at
// call time; the throwing overload of file_size means a missing path raises filesystem_error
// rather than returning empty.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(fs::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The inner block closes the stream, so every byte is in the file before its mode is set and
// before a test stats or replaces it.
void write_file(const fs::path& path, std::string_view bytes, fs::perms mode) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::permissions(path, mode);
}

// A view over the string's own storage with no copy; it is valid only while the string lives,
// which is why calls pass it straight into install_executable within one expression.
std::span<const std::uint8_t> as_bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Names are sorted so comparisons with an expected list do not depend on directory order; the
// tests use this to show no temporary file was left next to the target.
std::vector<std::string> entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

// Each test gets a fresh directory from mkdtemp, removed again in TearDown.
class InstallExecutable : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place inside the string's buffer, so after the call
        // pattern holds the created directory's path.
        std::string pattern = (fs::temp_directory_path() / "weft-install-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // The tmpfs is detached before remove_all, so remove_all only sees the empty mount-point
    // directory and not the tmpfs contents, which one test makes read-only.
    void TearDown() override {
        if (mounted_) {
            ::umount2(mount_point().c_str(), MNT_DETACH);
        }
        fs::remove_all(dir_);
    }

    fs::path mount_point() const { return dir_ / "small"; }

    // A tmpfs of `kilobytes` under the test's directory, or false where mounting is not
    // allowed (no privilege, or a container without it).
    bool mount_small_tmpfs(int kilobytes) {
        // create_directory returns false rather than throwing when the directory already exists.
        fs::create_directory(mount_point());
        // For example, 64 gives the options "size=64k,mode=0755".
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", mount_point().c_str(), "tmpfs", 0, options.c_str()) != 0) {
            return false;
        }
        // Recorded so TearDown knows to unmount, and so the read-only test knows which of its two
        // set-ups ran.
        mounted_ = true;
        return true;
    }

    fs::path dir_;
    bool mounted_ = false;
};

TEST_F(InstallExecutable, ReplacesTheFileByRenameKeepingItsMode) {
    // The old file gets mode rwxr-x--x, so the test can tell whether that exact mode is carried
    // over.
    const fs::path target = dir_ / "tovra-desktop";
    write_file(target, "old program",
               fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                   fs::perms::others_exec);
    struct stat before{};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    // A reader of the old file (as the running program is) keeps seeing the old bytes: the
    // file is replaced, never written in place.
    const int old_fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old_fd, 0);

    // The new content is far longer than the 11 old bytes, so any leftover of the old file would
    // show in the comparison.
    const std::string fresh(300000, 'n');
    auto installed = install_executable(as_bytes(fresh), target);
    ASSERT_TRUE(installed) << installed.error().message();

    EXPECT_EQ(read_file(target), fresh);
    struct stat after{};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    // Same mode and owner but a different inode: the target now names a new file, which a write in
    // place could not produce.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_NE(after.st_ino, before.st_ino);
    std::array<char, 32> old_bytes{};
    // old_fd still refers to the old inode, so reading up to 32 bytes returns its 11 bytes
    // unchanged.
    EXPECT_EQ(::pread(old_fd, old_bytes.data(), old_bytes.size(), 0), 11);
    EXPECT_EQ(std::string(old_bytes.data(), 11), "old program");
    ::close(old_fd);
    // Only the target remains in the directory, so the temporary file used for the rename is gone.
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"tovra-desktop"});

    // An empty package is a file like any other.
    ASSERT_TRUE(install_executable({}, target));
    // An empty span yields a zero-length file rather than a refusal.
    EXPECT_EQ(fs::file_size(target), 0U);
}

TEST_F(InstallExecutable, ReplacesTheFileOfARunningProgram) {
    // Writing into a running executable fails with ETXTBSY; a rename over it does not.
    const fs::path target = dir_ / "sleeper";
    // A copy inside the test directory, so the running program's file is one the test may replace.
    fs::copy_file("/bin/sleep", target);
    std::string program = target.string();
    std::string seconds = "30";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    // The child sleeps for 30 seconds, so it is still running while install_executable replaces
    // its file.
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

    const std::string fresh = read_file("/bin/true");
    auto installed = install_executable(as_bytes(fresh), target);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(installed) << installed.error().message();
    EXPECT_EQ(read_file(target), fresh);
    // The new file runs.
    pid_t again = 0;
    // The file now holds the bytes of /bin/true under the old name; it is run with no arguments
    // and must exit 0.
    char* true_argv[] = {program.data(), nullptr};
    ASSERT_EQ(::posix_spawn(&again, program.c_str(), nullptr, nullptr, true_argv, environ), 0);
    ASSERT_EQ(::waitpid(again, &status, 0), again);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(InstallExecutable, ASymbolicLinkHasTheFileItNamesReplaced) {
    fs::create_directory(dir_ / "opt");
    fs::create_directory(dir_ / "bin");
    const fs::path real = dir_ / "opt" / "tovra-desktop";
    write_file(real, "old", fs::perms::owner_all);
    const fs::path link = dir_ / "bin" / "tovra";
    // A relative link, resolved against the link's directory: bin/../opt/tovra-desktop.
    fs::create_symlink("../opt/tovra-desktop", link);

    ASSERT_TRUE(install_executable(as_bytes("new"), link));
    // The link itself is left as it was; only the file it points to is replaced.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../opt/tovra-desktop");
    EXPECT_EQ(read_file(real), "new");
    // Neither the link's directory nor the real file's directory keeps a temporary file.
    EXPECT_EQ(entries(dir_ / "opt"), std::vector<std::string>{"tovra-desktop"});
    EXPECT_EQ(entries(dir_ / "bin"), std::vector<std::string>{"tovra"});
}

TEST_F(InstallExecutable, WhatIsNotAnInstalledProgramIsRefused) {
    EXPECT_FALSE(install_executable(as_bytes("x"), dir_ / "missing"));
    fs::create_symlink("missing", dir_ / "dangling");
    // A link whose target does not exist is refused just like a missing path.
    EXPECT_FALSE(install_executable(as_bytes("x"), dir_ / "dangling"));
    fs::create_directory(dir_ / "folder");
    auto refused = install_executable(as_bytes("x"), dir_ / "folder");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "the program to replace is not a regular file");
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    // The refused calls created nothing: only the link and the folder made by the test are
    // present.
    EXPECT_EQ(entries(dir_), (std::vector<std::string>{"dangling", "folder"}));
}

TEST_F(InstallExecutable, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
    // Without permission to mount, the test is skipped instead of failing.
    if (!mount_small_tmpfs(64)) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    const fs::path target = mount_point() / "tovra-desktop";
    const std::string old(1000, 'o');
    write_file(target, old, fs::perms::owner_all);
    // 512 KiB of new content cannot fit in a 64 KiB tmpfs that already holds the 1000-byte old
    // file, so the write fails with ENOSPC, whose system message the error must carry.
    const std::string fresh(512 * 1024, 'n');
    auto installed = install_executable(as_bytes(fresh), target);
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().message().find("No space left on device"), std::string::npos)
        << installed.error().message();
    EXPECT_EQ(read_file(target), old);
    // The partly written temporary file is removed after the failure.
    EXPECT_EQ(entries(mount_point()), std::vector<std::string>{"tovra-desktop"});
}

TEST_F(InstallExecutable, AReadOnlyDirectoryFailsCleanly) {
    const std::string old(1000, 'o');
    fs::path target;
    // Two set-ups with one expectation: whichever way the directory is made unwritable, creating
    // the new file in it must fail.
    if (::geteuid() == 0) {
        // Permission bits do not stop root; a read-only mount does.
        if (!mount_small_tmpfs(64)) {
            GTEST_SKIP() << "running as root and cannot mount a read-only tmpfs here";
        }
        target = mount_point() / "tovra-desktop";
        write_file(target, old, fs::perms::owner_all);
        // Remounted read-only only after the old file is written, so the old file exists while
        // nothing new can be created.
        ASSERT_EQ(::mount("tmpfs", mount_point().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr),
                  0);
    } else {
        fs::create_directory(dir_ / "ro");
        target = dir_ / "ro" / "tovra-desktop";
        write_file(target, old, fs::perms::owner_all);
        // Owner read and execute only: the old file can still be opened and the directory listed,
        // but no entry can be added.
        fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    }
    auto installed = install_executable(as_bytes("new program"), target);
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().message().starts_with("cannot create the new program's file"))
        << installed.error().message();
    EXPECT_EQ(read_file(target), old);
    EXPECT_EQ(entries(target.parent_path()), std::vector<std::string>{"tovra-desktop"});
    // Write permission is restored so TearDown's remove_all can delete the file; on the mounted
    // path the unmount in TearDown does this job.
    if (!mounted_) {
        fs::permissions(target.parent_path(), fs::perms::owner_all);
    }
}

TEST_F(InstallExecutable, TheCurrentExecutableIsThisTestProgramAndStaysSo) {
    // The path must be absolute, name this test binary, and come out equal on a second call.
    auto path = current_executable();
    ASSERT_TRUE(path) << path.error().message();
    EXPECT_TRUE(path->is_absolute());
    EXPECT_EQ(path->filename(), "weft_install_executable_test");
    EXPECT_EQ(current_executable(), path);
}

}  // namespace
}  // namespace weft::plugins
