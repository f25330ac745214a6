// minisign keys and signatures made by the real minisign command: what verifies, what is
// refused, and which malformed texts the decoders turn away.

#include "weft/minisign/minisign.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Declared here so posix_spawnp can hand the test's environment to minisign.
extern char** environ;

namespace weft::minisign {
namespace {

namespace fs = std::filesystem;

// sodium_base64_encoded_len counts the terminating zero, so the string is one character too long
// until pop_back; for example, 3 bytes give 5 characters, then 4.
std::string base64(std::string_view bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // the terminating zero
    return text;
}

// Decoding never yields more bytes than the text has characters, so a buffer of text.size() is
// always large enough; a failure is recorded as a non-fatal test failure and the function still
// returns.
std::string unbase64(std::string_view text) {
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        ADD_FAILURE() << "not Base64: " << text;
    }
    return {reinterpret_cast<const char*>(bytes.data()), length};
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(fs::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Unlike the installer test's helper, this one leaves the file's mode at its default.
void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::span<const std::uint8_t> as_bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Runs minisign with `args`, its output discarded; true on exit status 0.
bool run_minisign(const std::vector<std::string>& args) {
    // posix_spawnp wants non-const char pointers, so the arguments are copied into strings that
    // stay alive until the spawn returns; program supplies argv[0].
    std::vector<char*> argv;
    std::string program = "minisign";
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so any prompt reads end of file instead of waiting on a
    // terminal; standard output is discarded and standard error is left attached.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH, so a minisign that is not installed shows up here as a nonzero
    // result and the call returns false.
    const int spawned = posix_spawnp(&pid, "minisign", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it, so the status read below is the child's real
    // exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two key pairs and a file to sign, in a directory of the test's own.
class Minisign : public ::testing::Test {
  protected:
    // Runs once for the whole suite, so every test shares the same two key pairs and data file;
    // sodium_init comes first because the Base64 helpers call libsodium.
    static void SetUpTestSuite() {
        ASSERT_GE(sodium_init(), 0);
        std::string pattern = (fs::temp_directory_path() / "weft-minisign-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        for (const char* name : {"a", "b"}) {
            // -W makes each secret key without a password, so signing later needs no input.
            ASSERT_TRUE(run_minisign({"-G", "-W", "-p", (dir_ / (std::string(name) + ".pub")), "-s",
                                      (dir_ / (std::string(name) + ".sec"))}))
                << "minisign -G failed";
        }
        std::string data;
        // A fixed byte pattern, so the data file is the same on every run.
        for (int i = 0; i < 100000; ++i) {
            data.push_back(static_cast<char>((i * 131) % 251));
        }
        write_file(dir_ / "package", data);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    // The whole .pub file, comment line included, Base64-encoded: one of the two forms
    // decode_public_key accepts.
    static std::string pubkey(const char* name) {
        return base64(read_file(dir_ / (std::string(name) + ".pub")));
    }

    // The Base64 of the .minisig file minisign writes for `file` with key `name`.
    static std::string sign(const char* name, const fs::path& file, bool legacy = false,
                            const std::string& comment = "") {
        // Every call writes to the same out.minisig, so each signature is read back before the
        // next call overwrites it.
        const fs::path out = dir_ / "out.minisig";
        std::vector<std::string> args = {
            "-S", "-s", dir_ / (std::string(name) + ".sec"), "-m", file, "-x", out};
        if (legacy) {
            args.emplace_back("-l");
        }
        if (!comment.empty()) {
            args.insert(args.end(), {"-t", comment});
        }
        // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(run_minisign(args)) << "minisign -S failed";
        return base64(read_file(out));
    }

    static std::string package() { return read_file(dir_ / "package"); }

    // Decodes the key, then the signature, then verifies; the first error is returned unchanged,
    // so a test can compare the message from whichever stage refused.
    static Result<void> check(const std::string& key_text, const std::string& signature_text,
                              const std::string& data) {
        auto key = decode_public_key(key_text);
        if (!key) {
            return std::unexpected(key.error());
        }
        auto signature = decode_signature(signature_text);
        if (!signature) {
            return std::unexpected(signature.error());
        }
        return verify(*key, *signature, as_bytes(data));
    }

    // inline static, so the static set-up and helper functions share one directory.
    static inline fs::path dir_;
};

TEST_F(Minisign, SignaturesOfTheConfiguredKeyVerifyInBothForms) {
    const std::string key = pubkey("a");
    EXPECT_EQ(key.size(), 152U);
    for (const bool legacy : {false, true}) {
        // legacy adds -l, which the decoder must report as Algorithm::Plain; without it the
        // signature is Prehashed.
        const std::string text = sign("a", dir_ / "package", legacy, "timestamp:1 file:package");
        auto signature = decode_signature(text);
        ASSERT_TRUE(signature) << signature.error().message();
        EXPECT_EQ(signature->algorithm, legacy ? Algorithm::Plain : Algorithm::Prehashed);
        EXPECT_EQ(signature->trusted_comment, "timestamp:1 file:package");
        EXPECT_EQ(signature->untrusted_comment, "signature from minisign secret key");
        auto verified = check(key, text, package());
        EXPECT_TRUE(verified) << (legacy ? "legacy: " : "prehashed: ")
                              << verified.error().message();
    }
    // An empty file is signed and checked like any other.
    write_file(dir_ / "empty", "");
    EXPECT_TRUE(check(key, sign("a", dir_ / "empty"), ""));
    EXPECT_TRUE(check(key, sign("a", dir_ / "empty", true), ""));
}

TEST_F(Minisign, ThePublicKeyIsReadFromTheWholeFileOrTheBareKeyLine) {
    const std::string file = read_file(dir_ / "a.pub");
    // The 56 characters after the first line break, which is the key line without its comment.
    const std::string line = file.substr(file.find('\n') + 1, 56);
    auto from_file = decode_public_key(base64(file));
    auto from_line = decode_public_key(line);
    ASSERT_TRUE(from_file) << from_file.error().message();
    ASSERT_TRUE(from_line) << from_line.error().message();
    EXPECT_EQ(from_file->key, from_line->key);
    EXPECT_EQ(from_file->key_id, from_line->key_id);
    // The id minisign prints in the comment is the one read from the key line.
    EXPECT_NE(file.find("minisign public key " + key_id_text(from_file->key_id)),
              std::string::npos);
}

// minisign prints the id as a number, without leading zeros; one key in sixteen has one.
TEST(MinisignKeyId, PrintedAsMinisignPrintsIt) {
    EXPECT_EQ(key_id_text({0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}), "123456789ABCDEF");
    EXPECT_EQ(key_id_text({0x10, 0, 0, 0, 0, 0, 0, 0xF0}), "F000000000000010");
    EXPECT_EQ(key_id_text({0x01, 0, 0, 0, 0, 0, 0, 0}), "1");
    EXPECT_EQ(key_id_text({0, 0, 0, 0, 0, 0, 0, 0}), "0");
}

TEST_F(Minisign, ChangedDataIsRefusedInBothForms) {
    const std::string key = pubkey("a");
    // Three changes to the data: one bit flipped in the middle, the last byte cut off, and one
    // byte appended.
    std::string tampered = package();
    tampered[tampered.size() / 2] ^= 0x01;
    const std::string truncated = package().substr(0, package().size() - 1);
    const std::string extended = package() + "x";
    for (const bool legacy : {false, true}) {
        const std::string signature = sign("a", dir_ / "package", legacy);
        for (const std::string* data :
             std::initializer_list<const std::string*>{&tampered, &truncated, &extended}) {
            auto verified = check(key, signature, *data);
            ASSERT_FALSE(verified);
            EXPECT_EQ(verified.error().message(), "the signature does not match the data");
        }
    }
}

TEST_F(Minisign, ASignatureOfAnotherKeyIsRefusedEvenUnderTheRightKeyId) {
    // Key b's signature checked against key a is refused by the key id check before any signature
    // math.
    const std::string other = sign("b", dir_ / "package");
    auto verified = check(pubkey("a"), other, package());
    ASSERT_FALSE(verified);
    EXPECT_TRUE(verified.error().message().starts_with("the signature was made with another key"))
        << verified.error().message();

    // The other key's signature relabelled with the configured key's id.
    auto key = decode_public_key(pubkey("a"));
    auto signature = decode_signature(other);
    ASSERT_TRUE(key && signature);
    // With a's id written onto b's signature, the id check passes, and only the signature check
    // can reject it.
    signature->key_id = key->key_id;
    verified = verify(*key, *signature, as_bytes(package()));
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().message(), "the signature does not match the data");

    // The configured key's signature under another id.
    signature = decode_signature(sign("a", dir_ / "package"));
    ASSERT_TRUE(signature);
    // Flipping the top bit of the first id byte leaves a's real signature under an id that no
    // longer matches key a.
    signature->key_id[0] ^= 0x80;
    verified = verify(*key, *signature, as_bytes(package()));
    ASSERT_FALSE(verified);
    EXPECT_TRUE(verified.error().message().starts_with("the signature was made with another key"));
}

TEST_F(Minisign, AChangedTrustedCommentOrGlobalSignatureIsRefused) {
    const std::string key = pubkey("a");
    const std::string text = sign("a", dir_ / "package", false, "timestamp:1 file:package");
    const std::string file = unbase64(text);

    std::string comment = file;
    // "timestamp:2" has the same 11 characters as "timestamp:1", so only the content of the
    // comment changes, not the file's layout.
    comment.replace(comment.find("timestamp:1"), 11, "timestamp:2");
    auto verified = check(key, base64(comment), package());
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().message(),
              "the signature's trusted comment is not signed by the key");

    auto signature = decode_signature(text);
    ASSERT_TRUE(signature);
    // One bit of the global signature is flipped, and the same message proves the global signature
    // is what covers the comment.
    signature->global_signature[5] ^= 0x10;
    verified = verify(*decode_public_key(key), *signature, as_bytes(package()));
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error().message(),
              "the signature's trusted comment is not signed by the key");

    // The untrusted comment is covered by nothing, as minisign documents.
    std::string untrusted = file;
    // The first line, the untrusted comment, is replaced entirely and the signature must still
    // verify.
    untrusted.replace(0, file.find('\n'), "untrusted comment: anything");
    EXPECT_TRUE(check(key, base64(untrusted), package()));
    // Windows line ends are read as minisign reads them.
    std::string crlf;
    // A carriage return is inserted before every line feed, turning each line end into CR LF.
    for (const char c : file) {
        if (c == '\n') {
            crlf += "\r";
        }
        crlf.push_back(c);
    }
    EXPECT_TRUE(check(key, base64(crlf), package()));
}

TEST_F(Minisign, MalformedSignatureFilesAreRefused) {
    const std::string file = unbase64(sign("a", dir_ / "package"));
    std::vector<std::string> lines;
    // Splits on '\n'; the minisign file ends with one, so the last find leaves start equal to the
    // file's size and the loop ends with four lines.
    for (std::size_t start = 0; start < file.size();) {
        const auto end = file.find('\n', start);
        lines.push_back(file.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 4U);
    const auto join = [](std::initializer_list<std::string> parts) {
        std::string out;
        for (const auto& part : parts) {
            out += part + "\n";
        }
        return out;
    };
    // A signature line with other bytes in place of its algorithm or a changed length.
    const auto relabel = [&](std::string_view algorithm) {
        std::string decoded = unbase64(lines[1]);
        decoded.replace(0, 2, algorithm);
        return base64(decoded);
    };
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    // Each case alters one part of a real signature file and names the message of the first check
    // expected to reject it; "ed" stands for the algorithm used in key files and must still be
    // refused in a signature.
    const std::vector<Case> cases = {
        {"not Base64", "!!!!", "the signature is not valid Base64"},
        {"Base64 with a line break", base64(file) + "\n", "the signature is not valid Base64"},
        {"unpadded Base64", base64(file).substr(0, base64(file).find('=')),
         "the signature is not valid Base64"},
        {"empty", "", "the signature is not valid Base64"},
        {"no untrusted comment", base64(join({lines[1], lines[2], lines[3]})),
         "the signature file does not start with an untrusted comment line"},
        {"only the comment", base64(join({lines[0]})), "the signature file has no signature line"},
        {"unknown algorithm", base64(join({lines[0], relabel("EX"), lines[2], lines[3]})),
         "the signature uses an unknown algorithm"},
        {"key-file algorithm", base64(join({lines[0], relabel("ed"), lines[2], lines[3]})),
         "the signature uses an unknown algorithm"},
        {"short signature line",
         base64(join({lines[0], base64(std::string(73, 'E')), lines[2], lines[3]})),
         "the signature file's signature line is not a minisign signature"},
        {"long signature line",
         base64(join({lines[0], base64("ED" + std::string(73, 'x')), lines[2], lines[3]})),
         "the signature file's signature line is not a minisign signature"},
        {"signature line with a space",
         base64(join({lines[0], " " + lines[1], lines[2], lines[3]})),
         "the signature file's signature line is not a minisign signature"},
        {"no trusted comment", base64(join({lines[0], lines[1]})),
         "the signature file has no trusted comment line"},
        {"misspelt trusted comment",
         base64(join({lines[0], lines[1], "trusted-comment: x", lines[3]})),
         "the signature file has no trusted comment line"},
        {"no global signature", base64(join({lines[0], lines[1], lines[2]})),
         "the signature file has no global signature line"},
        {"short global signature",
         base64(join({lines[0], lines[1], lines[2], base64(std::string(63, 'g'))})),
         "the signature file's global signature line is not a signature"},
        {"trailing garbage", base64(file + "more"),
         "the signature file has text after its global signature"},
        {"a second signature", base64(file + file),
         "the signature file has text after its global signature"},
        {"far too long", base64(file + std::string(20000, '\n')), "the signature is too long"},
        {"an overlong trusted comment",
         base64(join({lines[0], lines[1], "trusted comment: " + std::string(8193, 'c'), lines[3]})),
         "the signature file's trusted comment is too long"},
    };
    // ASSERT stops at the first case that decodes by mistake, and the case's name goes with every
    // failure message.
    for (const auto& c : cases) {
        auto decoded = decode_signature(c.text);
        ASSERT_FALSE(decoded) << c.what;
        EXPECT_EQ(decoded.error().message(), c.error) << c.what;
    }
    // Without the last line break, and with blank lines after it, the file still reads.
    EXPECT_TRUE(decode_signature(base64(file.substr(0, file.size() - 1))));
    EXPECT_TRUE(decode_signature(base64(file + "\n\n")));
}

TEST_F(Minisign, MalformedPublicKeysAreRefused) {
    const std::string file = read_file(dir_ / "a.pub");
    const std::string comment = file.substr(0, file.find('\n'));
    // The bare key line, decoded below into the key's raw bytes.
    const std::string line = file.substr(file.find('\n') + 1, 56);
    const std::string key_bytes = unbase64(line);
    std::string signature_algorithm = key_bytes;
    // The key's bytes with their second byte set to 'D', which must be refused as a different
    // algorithm.
    signature_algorithm[1] = 'D';
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"not Base64", "RWT*", "the public key is not valid Base64"},
        {"the file as text", file, "the public key is not valid Base64"},
        {"no comment", base64(line + "\n"),
         "the public key file does not start with an untrusted comment line"},
        {"no key line", base64(comment + "\n"), "the public key file has no key line"},
        {"short key", base64(comment + "\n" + base64(key_bytes.substr(0, 41)) + "\n"),
         "the public key file's key line is not a minisign Ed25519 public key"},
        {"other algorithm", base64(comment + "\n" + base64(signature_algorithm) + "\n"),
         "the public key file's key line is not a minisign Ed25519 public key"},
        {"trailing garbage", base64(file + "RWQ="),
         "the public key file has text after its key line"},
        {"bare line, other algorithm", base64(signature_algorithm),
         "the public key file does not start with an untrusted comment line"},
    };
    for (const auto& c : cases) {
        auto decoded = decode_public_key(c.text);
        ASSERT_FALSE(decoded) << c.what;
        EXPECT_EQ(decoded.error().message(), c.error) << c.what;
    }
}

}  // namespace
}  // namespace weft::minisign
