// The latency peer: on a raw tty it writes back every byte it reads, the
// least a program can do for a key. Says "ready" once the tty is raw; q ends it.
#include <termios.h>
#include <unistd.h>

int main() {
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) != 0) return 1;
  cfmakeraw(&mode);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) return 1;
  if (write(STDOUT_FILENO, "ready\r\n", 7) != 7) return 1;
  char bytes[256];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) return 0;
    for (ssize_t i = 0; i < n; ++i)
      if (bytes[i] == 'q') return 0;
    if (write(STDOUT_FILENO, bytes, static_cast<size_t>(n)) != n) return 1;
  }
}
