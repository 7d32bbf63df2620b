// A secret typed on the terminal: the prompt and the line read from /dev/tty with its echo off,
// so that what is typed is never shown, never passes through the command line and never reaches
// a redirected standard input or output.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/posix/environment.h"

namespace vrn {

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct termios saved;
  if (::tcgetattr(fd, &saved) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  struct termios quiet = saved;
  quiet.c_lflag &= tcflag_t(~(ECHO | ECHONL));
  quiet.c_lflag |= ICANON;
  ::tcsetattr(fd, TCSAFLUSH, &quiet);
  if (::write(fd, prompt.data(), prompt.size()) < 0) {
  }
  std::string line;
  bool ended = false;
  char c;
  while (::read(fd, &c, 1) == 1) {
    if (c == '\n' || c == '\r') {
      ended = true;
      break;
    }
    if (line.size() < 1024) line += c;
  }
  ::tcsetattr(fd, TCSAFLUSH, &saved);
  if (::write(fd, "\n", 1) < 0) {
  }
  ::close(fd);
  // The copy of the secret in line is the caller's; nothing else of it is kept here.
  if (!ended) return std::nullopt;
  return line;
}

}  // namespace vrn
