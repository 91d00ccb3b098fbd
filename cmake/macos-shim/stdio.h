/* The parts of stdio.h that the Pd binding uses, declared for a macOS
   build made without an Apple SDK: formatting into a buffer, and the FILE
   type that Pd's header names. The functions come from the system library
   (libSystem). A build with a real SDK uses its own stdio.h. */
#ifndef RIG_MACOS_SHIM_STDIO_H
#define RIG_MACOS_SHIM_STDIO_H

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct __sFILE FILE;

int snprintf(char *buffer, size_t size, const char *format, ...);
int vsnprintf(char *buffer, size_t size, const char *format, va_list arguments);

#ifdef __cplusplus
}
#endif

#endif
