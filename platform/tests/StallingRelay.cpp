/*
 * Runs a background thread that accepts loopback connections, opens a matching connection to the
 * server for each and copies bytes both ways, with one poll call watching every socket. In the
 * server's stream it counts ReadyForQuery messages, including ones split between two reads, which
 * it catches through each link's tail. Once a link reaches the chosen count, the relay forwards up
 * to the end of that message and stops polling both of the link's sockets, but leaves them open.
 * The constructor must create the listener and the wake pipe before the thread starts, and the
 * destructor wakes the thread through the pipe, joins it and then closes the sockets. A timer
 * started at the latest stall closes every stalled link once the guard time has run out.
 */
#include "StallingRelay.h"

#include <QElapsedTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// ReadyForQuery: its tag, its length (5) and then the transaction state.
const char kReadyForQuery[] = {'Z', 0, 0, 0, 5};
// Five header bytes plus the one state byte gives 6, the whole message. The forwarding cut and the
// kept tail are both measured with this.
constexpr std::size_t kReadyLength = sizeof(kReadyForQuery) + 1;

// One relayed connection. Close sets both sockets to -1. Run drops a link from polling when it is
// stalled or its client socket is closed.
struct Link
{
    // Set to -1 by Close, which also makes the pair lookup in Run skip this link.
    int client = -1;
    int server = -1;
    // ReadyForQuery messages seen from the server so far, compared with m_readyBeforeStall.
    int ready = 0;
    bool stalled = false;
    std::string tail; // the last bytes from the server, for a message split between two reads
};

// send may take only part of the buffer, so it loops until every byte is out. MSG_NOSIGNAL makes a
// closed peer return an error instead of raising SIGPIPE. Returns false on an error or when send
// reports 0 bytes.
bool SendAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// host must be a numeric IPv4 address, since inet_pton accepts nothing else. The connect blocks.
// Any failure closes the socket and returns -1.
int ConnectTo(const QString& host, int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (socket < 0 || ::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1 ||
        ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (socket >= 0)
            ::close(socket);
        return -1;
    }
    return socket;
}

void Close(Link& link)
{
    for (int* socket : {&link.client, &link.server}) {
        if (*socket >= 0)
            ::close(*socket);
        *socket = -1;
    }
}

} // namespace

CStallingRelay::CStallingRelay(const QString& serverHost, int serverPort, int readyMessagesBeforeStall,
                               int guardMilliseconds)
    : m_serverHost(serverHost), m_serverPort(serverPort), m_readyBeforeStall(readyMessagesBeforeStall),
      m_guardMilliseconds(guardMilliseconds)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

// Only a started thread needs waking. One byte on the pipe makes poll return, and Run ends on any
// event on the pipe's read end.
CStallingRelay::~CStallingRelay()
{
    if (m_thread.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    for (const int socket : {m_listener, m_wake[0], m_wake[1]}) {
        if (socket >= 0)
            ::close(socket);
    }
}

// Closed links stay in the vector, but they are no longer watched and the pair lookup never finds
// them again.
void CStallingRelay::Run()
{
    std::vector<Link> links;
    QElapsedTimer sinceStall;
    for (;;) {
        // The list is rebuilt on every pass. Index 0 is the wake pipe and index 1 the listener,
        // and from index 2 on it holds pairs of client and server sockets. The forwarding loop
        // depends on that pairing.
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Link& link : links) {
            if (!link.stalled && link.client >= 0) {
                watched.push_back({link.client, POLLIN, 0});
                watched.push_back({link.server, POLLIN, 0});
            }
        }
        // Waits without a limit unless a stall is pending. Then it waits only for the rest of the
        // guard time: with a guard of 5000 ms and 1200 ms gone, it waits 3800 ms.
        int wait = -1;
        if (sinceStall.isValid())
            wait = static_cast<int>(std::max<qint64>(0, m_guardMilliseconds - sinceStall.elapsed()));
        const int ready = ::poll(watched.data(), watched.size(), wait);
        if (ready < 0 && errno != EINTR)
            break;
        // Any event on the pipe, a hangup included, ends the loop.
        if (watched[0].revents != 0)
            break;
        // The guard: the stalled connections close, and a client still waiting fails.
        if (sinceStall.isValid() && sinceStall.elapsed() >= m_guardMilliseconds) {
            for (Link& link : links) {
                if (link.stalled)
                    Close(link);
            }
            // sinceStall restarts at every stall, so the guard runs from the latest one and every
            // stalled link closes at the same moment.
            sinceStall.invalidate();
        }
        if (watched[1].revents & POLLIN) {
            Link link;
            link.client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            link.server = link.client >= 0 ? ConnectTo(m_serverHost, m_serverPort) : -1;
            // With a count of 0 the link stalls before any byte is relayed.
            if (link.server >= 0 && m_readyBeforeStall == 0) {
                link.stalled = true;
                ++m_stalled;
                sinceStall.start();
            }
            // A client whose server connection failed is closed right away.
            if (link.server >= 0)
                links.push_back(std::move(link));
            else
                Close(link);
        }
        // The condition i + 1 < size keeps each client and server entry together as a pair. The
        // link is looked up by its client socket, so a link closed earlier in this pass is
        // skipped.
        for (std::size_t i = 2; i + 1 < watched.size(); i += 2) {
            Link* link = nullptr;
            for (Link& candidate : links) {
                if (candidate.client == watched[i].fd)
                    link = &candidate;
            }
            if (!link)
                continue;
            char buffer[16384];
            if (watched[i].revents != 0) {
                const ssize_t got = ::recv(link->client, buffer, sizeof(buffer), 0);
                if (got <= 0 || !SendAll(link->server, buffer, static_cast<std::size_t>(got))) {
                    Close(*link);
                    continue;
                }
            }
            if (watched[i + 1].revents != 0) {
                const ssize_t got = ::recv(link->server, buffer, sizeof(buffer), 0);
                if (got <= 0) {
                    Close(*link);
                    continue;
                }
                // Forwards up to the end of the ready message that stalls the connection.
                const std::string seen = link->tail + std::string(buffer, static_cast<std::size_t>(got));
                std::size_t forward = static_cast<std::size_t>(got);
                for (std::size_t at = 0; at + kReadyLength <= seen.size(); ++at) {
                    if (at + kReadyLength <= link->tail.size() ||
                        std::memcmp(seen.data() + at, kReadyForQuery, sizeof(kReadyForQuery)) != 0)
                        continue;
                    if (++link->ready == m_readyBeforeStall) {
                        forward = at + kReadyLength - link->tail.size();
                        link->stalled = true;
                        break;
                    }
                }
                // Keeps the last 5 bytes at most. That is enough to hold all of a ReadyForQuery
                // message except its final byte when the message is split between reads.
                link->tail = seen.substr(seen.size() - std::min<std::size_t>(seen.size(), kReadyLength - 1));
                if (!SendAll(link->client, buffer, forward)) {
                    Close(*link);
                    continue;
                }
                // Only a link that stalled during this read gets here with stalled set, because
                // stalled links are not polled. It is counted once and restarts the guard.
                if (link->stalled) {
                    ++m_stalled;
                    sinceStall.start();
                }
            }
        }
    }
    // On shutdown every link is closed, stalled or not.
    for (Link& link : links)
        Close(link);
}
