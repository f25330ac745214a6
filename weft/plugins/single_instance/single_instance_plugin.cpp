#include "weft/plugins/single_instance/single_instance_plugin.hpp"

// At -O3 g++ 12 sees a "potential null dereference" inside asio's scheduler once the socket
// operations are inlined here; the pointer is the running thread's own context, never null.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <asio/co_spawn.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "weft/app/app_context.hpp"
#include "weft/app/async_runtime.hpp"
#include "weft/core/utf8.hpp"
#include "weft/plugins/single_instance/second_instance_message.hpp"

namespace weft::plugins {

namespace {

using Acceptor = asio::local::stream_protocol::acceptor;
using Socket = asio::local::stream_protocol::socket;

// A second copy's message is a directory and an argument list; anything longer is not one.
constexpr std::size_t kMaxMessageBytes = 64 * 1024;

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    [[nodiscard]] int get() const noexcept { return fd_; }
    int release() noexcept { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

std::optional<sockaddr_un> socket_address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

int connect_to(int fd, const sockaddr_un& address) {
    int result = 0;
    do {
        // NOLINTNEXTLINE: the sockets API takes the generic address type.
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string current_directory() {
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    // Not valid UTF-8 is sent as empty, like an unreadable directory; the receiver drops a
    // message that is not valid UTF-8 as a whole.
    if (error) {
        return {};
    }
    std::string text = path.string();
    if (!is_valid_utf8(text)) {
        return {};
    }
    return text;
}

// Arguments that are not valid UTF-8 are sent empty rather than spoil the whole message.
std::vector<std::string> sendable_arguments(std::vector<std::string> args) {
    for (auto& arg : args) {
        if (!is_valid_utf8(arg)) {
            arg.clear();
        }
    }
    return args;
}

bool peer_is_this_user(int fd) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return false;
    }
    return credentials.uid == ::getuid();
}

asio::awaitable<std::optional<std::string>> read_message(Socket& socket) {
    std::string bytes;
    std::array<char, 8192> buffer{};
    while (true) {
        std::error_code error;
        const std::size_t read = co_await socket.async_read_some(
            asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, error));
        bytes.append(buffer.data(), read);
        if (bytes.size() > kMaxMessageBytes) {
            co_return std::nullopt;
        }
        if (error == asio::error::eof) {
            co_return bytes;
        }
        if (error) {
            co_return std::nullopt;
        }
    }
}

asio::awaitable<void> listen_for_second_launches(
    std::shared_ptr<Acceptor> acceptor, AppHandle app, SecondInstanceCallback callback,
    std::shared_ptr<SecondLaunchForwarders> forwarders) {
    while (acceptor->is_open()) {
        std::error_code error;
        Socket socket =
            co_await acceptor->async_accept(asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            if (error == asio::error::operation_aborted || !acceptor->is_open()) {
                co_return;
            }
            // Out of descriptors and the like: try again a little later.
            co_await app.async_runtime().sleep(std::chrono::milliseconds(100));
            continue;
        }
        // The socket file is private to the user; a peer of another user is not a launch of
        // this user's program.
        if (!peer_is_this_user(socket.native_handle())) {
            continue;
        }
        const auto bytes = co_await read_message(socket);
        if (!bytes) {
            continue;
        }
        auto message = decode_second_instance_message(*bytes);
        if (!message) {
            continue;
        }
        const std::vector<std::string> args = message->args;
        if (callback != nullptr) {
            callback(app, std::move(message->args), std::move(message->cwd));
        }
        forwarders->forward(args);
        std::error_code ignored;
        socket.close(ignored);
    }
}

}  // namespace

void SecondLaunchForwarders::add(Forwarder forwarder) {
    std::lock_guard lock(mutex_);
    forwarders_.push_back(std::move(forwarder));
}

void SecondLaunchForwarders::forward(const std::vector<std::string>& args) const {
    std::vector<Forwarder> copy;
    {
        std::lock_guard lock(mutex_);
        copy = forwarders_;
    }
    for (const auto& forwarder : copy) {
        forwarder(args);
    }
}

SingleInstancePlugin::~SingleInstancePlugin() {
    if (!bound_path_.empty()) {
        ::unlink(bound_path_.c_str());
    }
}

Result<void> SingleInstancePlugin::initialize(const AppHandle& app,
                                              const nlohmann::json* settings) {
    (void)settings;
    auto forwarders = std::make_shared<SecondLaunchForwarders>();
    app.manage(forwarders);

    const std::string path = single_instance_socket_path(app.config().identifier);
    const auto address = socket_address(path);
    if (!address) {
        return {};
    }
    {
        const Fd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (client.get() < 0) {
            return {};
        }
        const int refused = connect_to(client.get(), *address);
        if (refused == 0) {
            const std::string message =
                encode_second_instance_message(current_directory(), sendable_arguments(app.args()));
            if (!write_all(client.get(), message)) {
                return {};
            }
            ::shutdown(client.get(), SHUT_WR);
            std::fflush(nullptr);
            std::_Exit(0);
        }
        if (refused != ENOENT && refused != ECONNREFUSED) {
            return {};
        }
    }

    // Nobody answers: the file, if any, was left by a copy that ended abnormally.
    ::unlink(path.c_str());
    Fd server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (server.get() < 0) {
        return {};
    }
    // NOLINTNEXTLINE: the sockets API takes the generic address type.
    if (::bind(server.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        return {};
    }
    // Only this user may connect; nobody can before listen().
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(server.get(), -1) != 0) {
        ::unlink(path.c_str());
        return {};
    }
    bound_path_ = path;

    auto acceptor = std::make_shared<Acceptor>(app.async_runtime().pool().get_executor());
    std::error_code error;
    acceptor->assign(asio::local::stream_protocol(), server.get(), error);
    if (error) {
        ::unlink(path.c_str());
        bound_path_.clear();
        return {};
    }
    server.release();
    app.async_runtime().spawn(
        listen_for_second_launches(std::move(acceptor), app, callback_, std::move(forwarders)));
    return {};
}

}  // namespace weft::plugins
