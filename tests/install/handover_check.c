/* Prints what glx_handover.h makes of a hand-over: with the arguments VALUE PID, of that
 * value for that process; without, of GLX_HANDOVER for this process. Built as C99 and as
 * C++ from this one file. */
#include <glx_handover.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  glx_handover h;
  int handed;
  int i;
  if (argc == 3) {
    handed = glx_handover_parse(argv[1], (pid_t)atol(argv[2]), &h);
  } else {
    handed = glx_handover_read(&h);
  }
  printf("%d ", handed);
  for (i = 0; i < GLX_HANDOVER_SIZE; ++i) printf("%02x", h.bytes[i]);
  printf(" %d %d %g %d %d %d\n", h.graphics_width, h.graphics_height, (double)h.best_mode,
         h.adapter_bits, h.preset_a, h.preset_b);
  return 0;
}
