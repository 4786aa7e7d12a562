/* Prints what glx_handover.h makes of a hand-over: with the arguments VALUE PID, of that
 * value for that process; without, of GLX_HANDOVER for this process. Built as C99 and as
 * C++ from this one file. */
#include <glx_handover.h>
#include <stdio.h>

int main(int argc, char** argv) {
  glx_handover h;
  int handed;
  int i;
  int pid = 0;
  if (argc == 3) {
    if (sscanf(argv[2], "%d", &pid) != 1) return 2;
    handed = glx_handover_parse(argv[1], pid, &h);
  } else {
    handed = glx_handover_read(&h);
  }
  printf("%d ", handed);
  for (i = 0; i < GLX_HANDOVER_SIZE; ++i) printf("%02x", h.bytes[i]);
  printf(" %d %d %g %d %d %d\n", h.graphics_width, h.graphics_height, h.best_mode, h.adapter_bits,
         h.preset_a, h.preset_b);
  return 0;
}
