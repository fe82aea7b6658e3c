#pragma once
// The local text channel over POSIX sockets: one blocking TCP connection to
// 127.0.0.1 per port, each send and wait bounded by the channel's time-out,
// every reply bounded in length.
#include <map>

#include "net/local_text_channel.h"

namespace lumora {

class LoopbackTextChannel final : public LocalTextChannel {
 public:
  LoopbackTextChannel() = default;
  ~LoopbackTextChannel() override;
  LoopbackTextChannel(const LoopbackTextChannel&) = delete;
  LoopbackTextChannel& operator=(const LoopbackTextChannel&) = delete;

  bool open(int port) override;
  bool exchange(int port, std::string_view text, std::string& reply) override;
  bool close(int port) override;

 private:
  bool sendAll(int fd, const char* data, size_t size);
  bool receiveUntilZero(int fd, std::string& reply);

  std::map<int, int> sockets_;  // port -> descriptor
};

}  // namespace lumora
