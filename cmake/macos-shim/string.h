/* The string functions that the Pd binding calls, declared for a macOS
   build made without an Apple SDK; they come from the system library
   (libSystem). A build with a real SDK uses its own string.h. */
#ifndef RIG_MACOS_SHIM_STRING_H
#define RIG_MACOS_SHIM_STRING_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void *memcpy(void *destination, const void *source, size_t size);
void *memmove(void *destination, const void *source, size_t size);
void *memset(void *destination, int value, size_t size);
size_t strlen(const char *text);
int strcmp(const char *a, const char *b);
char *strrchr(const char *text, int character);

#ifdef __cplusplus
}
#endif

#endif
