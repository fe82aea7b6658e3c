#pragma once
// A synchronous text channel to programs on this machine: one TCP
// connection to the loopback address per port. A message is text ending in
// a zero byte, answered by text ending in a zero byte. Native class 2341
// reaches it by port number; the connection itself is a platform piece.
#include <string>
#include <string_view>

namespace lumora {

struct LocalTextChannelSettings {
  // The administrator's word on the channel; movies outside a local-file
  // context never get it whatever this says.
  bool allowed = true;
  int firstPort = 1024;
  int lastPort = 65535;
  // A reply longer than this fails the exchange and closes the connection.
  size_t maxReplyBytes = size_t(1) << 20;
  // How long a send or a wait for reply bytes may block.
  int timeoutMs = 10000;
};

class LocalTextChannel {
 public:
  virtual ~LocalTextChannel();
  const LocalTextChannelSettings& settings() const { return settings_; }
  LocalTextChannelSettings& settings() { return settings_; }

  // Opens the connection of a port unless it is open; whether it is open.
  virtual bool open(int port) = 0;
  // Sends text and its zero byte, then reads up to a zero byte. False (and
  // the connection closed) when the send or the receive fails; false
  // without a connection.
  virtual bool exchange(int port, std::string_view text, std::string& reply) = 0;
  // Closes the connection of a port; whether one was open.
  virtual bool close(int port) = 0;

 private:
  LocalTextChannelSettings settings_;
};

}  // namespace lumora
