/* write + fsync + rename + fsync(folder), in plain C: see plain_write.c. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces `name` in the open folder `dir` through the file `temp`; 0 or -1 (errno set). */
int plain_write(int dir, const char* name, const char* temp, const void* bytes, size_t size);

#ifdef __cplusplus
}
#endif
