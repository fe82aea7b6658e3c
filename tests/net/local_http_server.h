/*
 * Forks a child whose stdin and stdout are pipes, waits for the first number the child prints as
 * its port, and keeps the child's pid and the write end of its stdin until destruction.
 */
#pragma once
// Starts tests/net/http_test_server.py on 127.0.0.1 serving a folder, and
// stops it (by closing its stdin) when destroyed.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace lumora::test {

class LocalHttpServer {
 public:
  explicit LocalHttpServer(const std::string& folder) {
    int in[2], out[2];
    // If a pipe cannot be made, the object stays empty: pid -1, no stdin and port 0.
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      const std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/net/http_test_server.py";
      ::execlp("python3", "python3", script.c_str(), folder.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    std::FILE* reader = ::fdopen(out[0], "r");
    // This blocks until the child prints or exits; if the child exits without a number, port stays
    // 0.
    if (reader && std::fscanf(reader, "%d", &port_) != 1) port_ = 0;
    if (reader) std::fclose(reader);
  }
  ~LocalHttpServer() {
    if (stdin_ >= 0) ::close(stdin_);
    if (pid_ > 0) {
      // After stdin closes, the child gets about one second (50 polls 20 ms apart) to exit before
      // it is killed and reaped.
      for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        ::usleep(20000);
      }
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

}  // namespace lumora::test
