/* The reference for the atomic write benchmark: the least a durable replace of a file
   takes on POSIX, written plainly: write a temporary file, fsync it, rename it over the
   target, fsync the folder. No checks beyond the system calls' own results. */
#include "plain_write.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int plain_write(int dir, const char* name, const char* temp, const void* bytes, size_t size) {
  int fd = openat(dir, temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  const char* at = bytes;
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    at += n;
    size -= (size_t)n;
  }
  if (fsync(fd) != 0 || close(fd) != 0) return -1;
  if (renameat(dir, temp, dir, name) != 0) return -1;
  return fsync(dir);
}
