// A library planted under a name that eulcp loads at run time: when it is loaded, its constructor
// leaves a file in the current folder, so a test sees that it was.
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void leave_a_mark() {
  int fd = ::open("planted-library-was-loaded", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}
