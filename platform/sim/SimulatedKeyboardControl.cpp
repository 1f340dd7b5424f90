/*
 * Lets a separate process drive a running program's simulated keyboard through a Unix stream
 * socket. SimulatedKeyboardControl binds the socket, and a serving thread accepts one client at a
 * time. It reads a single line from that client, passes it to a CommandRunner and writes back the
 * reply. By default the runner is SimulatorCommands, which parses the verb and calls the
 * keyboard's plugging, firmware and state methods, or sets fault counters. The keyboard's fault
 * hook counts those down. SendSimulatorCommand is the client side: it connects to the same path,
 * sends one line, and reads the reply until the server closes.
 */
#include "platform/sim/SimulatedKeyboardControl.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace platform {
namespace {

// The command line is read at most this far, so longer input is cut before it reaches Run.
constexpr std::size_t kMaxCommand = 256;
// The longest each poll in ReadSome waits for more bytes before it gives up.
constexpr int kIoTimeoutMs = 1000;

// The whole text must be consumed and the value must not be negative, so empty text or "12x"
// fails. With base 16, std::from_chars takes no "0x" prefix: "105" parses as 0x105, but "0x105"
// fails.
bool ParseNumber(std::string_view text, int& value, int base = 10)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

std::string Hex(std::span<const std::uint8_t> bytes)
{
    std::string out;
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// Only connection modes 0 to 2 are checked for being attached. Slot arrays are listed from index
// 1, and empty slots are left out.
std::string StateText(SimulatedKeyboard& keyboard)
{
    const SimulatedKeyboardState s = keyboard.State();
    std::ostringstream out;
    out << "connections";
    for (int c = 0; c <= 2; ++c)
        if (keyboard.IsAttached(c))
            out << ' ' << c;
    out << "\nfirmware " << std::hex << s.firmwareVersion << std::dec;
    out << "\nlighting mode " << s.lighting.mode << " brightness " << s.lighting.brightness << " speed "
        << s.lighting.speed << " direction " << s.lighting.direction << " colorful " << s.lighting.colorful
        << " colour-index " << s.lighting.colourIndex << " colour " << std::hex << s.lighting.colour << std::dec
        << " option " << s.lighting.option;
    out << "\nmacro slots";
    for (int i = 1; i <= 13; ++i)
        if (s.macroSlotKey[i])
            out << ' ' << i << ':' << static_cast<int>(s.macroSlotKey[i]);
    out << "\nfunction slots";
    for (int i = 1; i <= 10; ++i)
        if (s.functionSlotKey[i])
            out << ' ' << i << ':' << static_cast<int>(s.functionSlotKey[i]) << '=' << static_cast<int>(s.functionSlotValue[i]);
    out << "\nkey map " << Hex(s.keyMap);
    out << "\ncustom colours " << Hex(s.customColours);
    out << "\ncolour stream " << Hex(s.colourStream);
    out << "\nstream frames " << s.streamFrames << "\nfactory resets " << s.factoryResets << "\nunknown reports "
        << s.unknownReports << '\n';
    return out.str();
}

int ConnectTo(const std::string& path)
{
    sockaddr_un address{};
    // The path and its terminating NUL must fit in sun_path, which is why the copy below takes
    // size() + 1 bytes.
    if (path.size() >= sizeof(address.sun_path))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL); // a closed peer is no signal
        // A return of 0 is treated as failure too, so the loop cannot spin on a send that makes no
        // progress.
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads up to `limit` bytes until end of stream or `stop` (a newline), with a timeout.
std::string ReadSome(int fd, std::size_t limit, bool toNewline)
{
    std::string data;
    char buf[512];
    // The loop stops at the byte limit, at end of stream, at a poll timeout or error, or, when
    // toNewline is set, once any newline is seen. Bytes after that newline in the same read stay
    // in the result.
    while (data.size() < limit) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kIoTimeoutMs) <= 0)
            break;
        const ssize_t n = read(fd, buf, std::min(sizeof buf, limit - data.size()));
        if (n <= 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
        if (toNewline && data.find('\n') != std::string::npos)
            break;
    }
    return data;
}

} // namespace

SimulatorCommands::SimulatorCommands(std::shared_ptr<SimulatedKeyboard> keyboard)
    : m_keyboard(std::move(keyboard)), m_counters(std::make_shared<FaultCounters>())
{
    // This replaces any fault hook set on the keyboard before. Each report kind has its own
    // counter: 'O' uses writes, 'F' uses features, and anything else uses gets. The
    // compare-exchange loop takes one from a positive counter even while the control thread is
    // storing a new count. Example: after "fail-writes 2", the next two writes fail and the third
    // goes through.
    m_keyboard->SetFault([c = m_counters](char kind, std::span<const std::uint8_t>) {
        std::atomic<int>& n = kind == 'O' ? c->writes : kind == 'F' ? c->features : c->gets;
        int left = n.load();
        while (left > 0 && !n.compare_exchange_weak(left, left - 1)) {
        }
        return left > 0;
    });
}

std::string SimulatorCommands::Run(std::string_view command)
{
    SimulatedKeyboard& keyboard = *m_keyboard;
    // Trailing newline, carriage return and space are trimmed, and the verb is the text before the
    // first space. "unplug" with nothing after it detaches every connection, while "unplug 1"
    // detaches only mode 1.
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r' || command.back() == ' '))
        command.remove_suffix(1);
    const std::size_t space = command.find(' ');
    const std::string_view verb = command.substr(0, space);
    const std::string_view arg = space == std::string_view::npos ? std::string_view{} : command.substr(space + 1);
    int n = 0;
    if (verb == "state" && arg.empty())
        return StateText(keyboard);
    if (verb == "unplug" && arg.empty()) {
        keyboard.DetachAll();
        return "ok\n";
    }
    if (verb == "firmware") {
        // The firmware version is hexadecimal and must fit in 16 bits. Example: "firmware 10a"
        // sets 0x010A, while "firmware 10000" is rejected.
        if (!ParseNumber(arg, n, 16) || n > 0xFFFF)
            return "error: expected a number\n";
        keyboard.SetFirmwareVersion(static_cast<std::uint16_t>(n));
        return "ok\n";
    }
    // Every other verb needs a decimal argument, and the argument is checked before the verb. So
    // an unrecognised verb with no number gets the number error rather than "unknown command".
    if (!ParseNumber(arg, n))
        return "error: expected a number\n";
    if (verb == "plug")
        keyboard.Attach(n);
    else if (verb == "unplug")
        keyboard.Detach(n);
    else if (verb == "unplug-after")
        keyboard.DetachAfter(n);
    else if (verb == "fail-writes")
        m_counters->writes = n;
    else if (verb == "fail-features")
        m_counters->features = n;
    else if (verb == "fail-gets")
        m_counters->gets = n;
    else
        return "error: unknown command\n";
    return "ok\n";
}

std::string SimulatorControlPath()
{
    // An empty variable counts as unset, and the search falls through to the next choice. The /tmp
    // name includes the user id.
    if (const char* path = std::getenv("KEYSTEAD_DEVICE_CONTROL"); path && *path)
        return path;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/keystead-keyboard.sock";
    return "/tmp/keystead-keyboard-" + std::to_string(getuid()) + ".sock";
}

SimulatedKeyboardControl::SimulatedKeyboardControl(std::shared_ptr<SimulatedKeyboard> keyboard)
    : m_run([commands = std::make_shared<SimulatorCommands>(std::move(keyboard))](std::string_view command) {
          return commands->Run(command);
      })
{
}

SimulatedKeyboardControl::SimulatedKeyboardControl(CommandRunner run) : m_run(std::move(run)) {}

SimulatedKeyboardControl::~SimulatedKeyboardControl()
{
    Stop();
}

bool SimulatedKeyboardControl::Start(const std::string& socketPath)
{
    // A second Start while the server is running succeeds without rebinding.
    if (m_thread.joinable())
        return true;
    sockaddr_un address{};
    if (socketPath.size() >= sizeof(address.sun_path))
        return false;
    // A socket left by an earlier run that no longer answers is replaced.
    if (const int probe = ConnectTo(socketPath); probe >= 0) {
        close(probe);
        return false;
    }
    unlink(socketPath.c_str());
    m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Stop also cleans up after a partial setup. With no thread running, it only closes whichever
    // descriptors were opened.
    if (m_listenFd < 0 || m_stopFd < 0 || bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || listen(m_listenFd, 4) != 0) {
        Stop();
        return false;
    }
    m_path = socketPath;
    m_stopping = false;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void SimulatedKeyboardControl::Stop()
{
    if (m_thread.joinable()) {
        // m_stopping is set before the eventfd is written, so when Serve wakes, its loop condition
        // is already false.
        m_stopping = true;
        const std::uint64_t one = 1;
        const bool woken = write(m_stopFd, &one, sizeof one) == sizeof one;
        static_cast<void>(woken); // adding one to an eventfd fails only near the counter's end
        m_thread.join();
    }
    if (m_listenFd >= 0)
        close(m_listenFd);
    if (m_stopFd >= 0)
        close(m_stopFd);
    m_listenFd = m_stopFd = -1;
    if (!m_path.empty())
        unlink(m_path.c_str());
    m_path.clear();
}

void SimulatedKeyboardControl::Serve()
{
    while (!m_stopping) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        // The stop descriptor ends the wait, so it needs no timeout (no wake-ups while idle).
        if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN) || !(fds[0].revents & POLLIN))
            continue;
        const int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const std::string command = ReadSome(client, kMaxCommand, true);
        // Only the text up to the first newline is run. A client that sends nothing within the
        // timeout is run as an empty command, which gets the number error.
        const std::string reply = m_run(command.substr(0, command.find('\n')));
        const bool sent = WriteAll(client, reply);
        static_cast<void>(sent); // a client that went away gets no reply
        close(client);
    }
}

bool SendSimulatorCommand(const std::string& socketPath, std::string_view command, std::string& reply)
{
    const int fd = ConnectTo(socketPath);
    if (fd < 0)
        return false;
    // Shutting down the write half marks end of stream on the server side. The reply is then read
    // until the server closes, not just to a newline, because "state" replies span several lines.
    const bool sent = WriteAll(fd, std::string(command) + "\n");
    if (sent)
        shutdown(fd, SHUT_WR);
    reply = sent ? ReadSome(fd, 64 * 1024, false) : std::string{};
    close(fd);
    // An empty reply counts as no answer, even if the command was sent.
    return sent && !reply.empty();
}

} // namespace platform
