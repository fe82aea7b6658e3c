// The text channel against a real listener on the loopback address: a
// message and its zero byte out, a reply up to its zero byte back, and a
// connection that fails closes itself.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "net/loopback_text_channel.h"

namespace lumora {
namespace {

// Listens on a free loopback port; serve() answers one message per call.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 1);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd); }
};

std::string readMessage(int client) {
  std::string text;
  char c;
  while (::recv(client, &c, 1, 0) == 1 && c != 0) text += c;
  return text;
}

TEST(LoopbackTextChannel, ExchangesZeroTerminatedText) {
  Listener listener;
  std::thread server([&] {
    int client = ::accept(listener.fd, nullptr, nullptr);
    std::string first = readMessage(client);
    std::string reply = "got " + first;
    ::send(client, reply.c_str(), reply.size() + 1, 0);
    readMessage(client);
    ::close(client);  // the second message gets no answer
  });
  LoopbackTextChannel channel;
  ASSERT_TRUE(channel.open(listener.port));
  EXPECT_TRUE(channel.open(listener.port));  // already open
  std::string reply;
  EXPECT_TRUE(channel.exchange(listener.port, "ping", reply));
  EXPECT_EQ(reply, "got ping");
  EXPECT_FALSE(channel.exchange(listener.port, "again", reply));
  server.join();
  EXPECT_FALSE(channel.close(listener.port));  // the failure closed it
  EXPECT_FALSE(channel.exchange(listener.port, "closed", reply));
}

TEST(LoopbackTextChannel, NobodyListening) {
  int port;
  {
    Listener listener;
    port = listener.port;
  }
  LoopbackTextChannel channel;
  EXPECT_FALSE(channel.open(port));
  EXPECT_FALSE(channel.close(port));
}

TEST(LoopbackTextChannel, OverlongReplyFails) {
  Listener listener;
  std::thread server([&] {
    int client = ::accept(listener.fd, nullptr, nullptr);
    readMessage(client);
    std::string flood(64, 'x');
    ::send(client, flood.data(), flood.size(), MSG_NOSIGNAL);
    ::close(client);
  });
  LoopbackTextChannel channel;
  channel.settings().maxReplyBytes = 16;
  ASSERT_TRUE(channel.open(listener.port));
  std::string reply;
  EXPECT_FALSE(channel.exchange(listener.port, "ping", reply));
  EXPECT_EQ(reply, "");
  server.join();
}

}  // namespace
}  // namespace lumora
