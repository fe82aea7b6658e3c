/*
 * Implements the local text channel with one connected TCP socket per port kept in sockets_: open
 * connects once and reuses the descriptor, exchange writes the message with its zero byte and
 * reads the reply, and any failure there closes that port's connection.
 */
#include "net/loopback_text_channel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace lumora {

LoopbackTextChannel::~LoopbackTextChannel() {
  for (auto& [port, fd] : sockets_) ::close(fd);
}

bool LoopbackTextChannel::open(int port) {
  if (sockets_.count(port)) return true;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return false;
  }
  sockets_[port] = fd;
  return true;
}

bool LoopbackTextChannel::close(int port) {
  auto it = sockets_.find(port);
  if (it == sockets_.end()) return false;
  ::close(it->second);
  sockets_.erase(it);
  return true;
}

bool LoopbackTextChannel::sendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, settings().timeoutMs) <= 0) return false;
    // MSG_NOSIGNAL makes a peer that has gone away give an error instead of a SIGPIPE.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool LoopbackTextChannel::receiveUntilZero(int fd, std::string& reply) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, settings().timeoutMs) <= 0) return false;
    char c = 0;
    // One byte per read leaves anything after the zero byte unread, for the next exchange.
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == 0) return true;
    // A reply of exactly maxReplyBytes characters still succeeds; one more fails.
    if (reply.size() >= settings().maxReplyBytes) return false;
    reply += c;
  }
}

bool LoopbackTextChannel::exchange(int port, std::string_view text, std::string& reply) {
  reply.clear();
  auto it = sockets_.find(port);
  if (it == sockets_.end()) return false;
  const int fd = it->second;
  std::string message(text);
  message += '\0';
  if (sendAll(fd, message.data(), message.size()) && receiveUntilZero(fd, reply)) return true;
  // Closing on failure drops a connection whose position in the byte stream is unknown.
  close(port);
  reply.clear();
  return false;
}

}  // namespace lumora
