/* glx_handover.h: the display facts the intro hands to the program it starts.
 *
 * The intro starts its next program in its own place (the same process) with
 *
 *     GLX_HANDOVER=<pid>:<28 hex digits>
 *
 * in the environment: the 14 bytes of the hand-over block in order, and the process they
 * are for. A process whose pid is not the one named merely inherited the variable (it is a
 * child of the next program) and must act as if nothing was handed over: a zero block.
 *
 * C99 and C++, header only, no allocation. Fields are little-endian in the block:
 *
 *     offset 0   int16    graphics_width   pixel columns of best_mode (0 when it is 0)
 *     offset 2   int16    graphics_height  pixel rows of best_mode (0 when it is 0)
 *     offset 4   float32  best_mode        12, 11, 10, 9, 2 or 0
 *     offset 8   int16    adapter_bits     0 EGA/VGA, 2 CGA/MCGA, 3 MDA/Hercules
 *     offset 10  int16    preset_a         1
 *     offset 12  int16    preset_b         67
 */
#ifndef GLX_HANDOVER_H
#define GLX_HANDOVER_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#define GLX_HANDOVER_VARIABLE "GLX_HANDOVER"
#define GLX_HANDOVER_SIZE 14

/* A conversion that C++ compilers asked to warn of C casts accept. */
#ifdef __cplusplus
#define GLX_HANDOVER_AS_(type, value) static_cast<type>(value)
#else
#define GLX_HANDOVER_AS_(type, value) ((type)(value))
#endif

typedef struct glx_handover {
  unsigned char bytes[GLX_HANDOVER_SIZE]; /* the block as handed over */
  int16_t graphics_width;
  int16_t graphics_height;
  float best_mode;
  int16_t adapter_bits;
  int16_t preset_a;
  int16_t preset_b;
} glx_handover;

static inline int glx_handover_hex_digit_(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

static inline int16_t glx_handover_int16_(const unsigned char* b) {
  return GLX_HANDOVER_AS_(int16_t,
                          GLX_HANDOVER_AS_(uint16_t, b[0] | GLX_HANDOVER_AS_(unsigned, b[1]) << 8));
}

static inline float glx_handover_float32_(const unsigned char* b) {
  uint32_t bits = GLX_HANDOVER_AS_(uint32_t, b[0]) | GLX_HANDOVER_AS_(uint32_t, b[1]) << 8 |
                  GLX_HANDOVER_AS_(uint32_t, b[2]) << 16 | GLX_HANDOVER_AS_(uint32_t, b[3]) << 24;
  float value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

/* Fills the fields of *out from its 14 bytes. */
static inline void glx_handover_decode(glx_handover* out) {
  out->graphics_width = glx_handover_int16_(out->bytes + 0);
  out->graphics_height = glx_handover_int16_(out->bytes + 2);
  out->best_mode = glx_handover_float32_(out->bytes + 4);
  out->adapter_bits = glx_handover_int16_(out->bytes + 8);
  out->preset_a = glx_handover_int16_(out->bytes + 10);
  out->preset_b = glx_handover_int16_(out->bytes + 12);
}

/* Reads a GLX_HANDOVER value meant for process `self`. Returns 1 and fills *out when the
 * value names that very process and holds exactly 28 hex digits; otherwise returns 0 and
 * leaves *out a zero block. `value` may be NULL. */
static inline int glx_handover_parse(const char* value, pid_t self, glx_handover* out) {
  const char* p = value;
  unsigned long long pid = 0;
  int digits = 0;
  int i;
  memset(out, 0, sizeof *out);
  if (!p) return 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
    if (digits == 19) return 0; /* longer than any pid */
    pid = pid * 10 + GLX_HANDOVER_AS_(unsigned, *p - '0');
  }
  if (digits == 0 || *p != ':' || self <= 0 || pid != GLX_HANDOVER_AS_(unsigned long long, self))
    return 0;
  ++p;
  if (strlen(p) != 2 * GLX_HANDOVER_SIZE) return 0;
  for (i = 0; i < GLX_HANDOVER_SIZE; ++i) {
    const int hi = glx_handover_hex_digit_(p[2 * i]);
    const int lo = glx_handover_hex_digit_(p[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      memset(out, 0, sizeof *out);
      return 0;
    }
    out->bytes[i] = GLX_HANDOVER_AS_(unsigned char, hi << 4 | lo);
  }
  glx_handover_decode(out);
  return 1;
}

/* Reads GLX_HANDOVER from the environment for the calling process: 1 when a block was
 * handed to it, 0 (and a zero block) when none was. */
static inline int glx_handover_read(glx_handover* out) {
  return glx_handover_parse(getenv(GLX_HANDOVER_VARIABLE), getpid(), out);
}

#endif /* GLX_HANDOVER_H */
