#pragma once

#include "pc/disk.h"
#include "pc/display_class.h"
#include "pc/low_memory.h"
#include "pc/program_loader.h"
#include "pc/tick_clock.h"
#include "pc/video_adapter.h"

namespace pc {

// The stand-in PC: its display adapter, low memory, timer, diskette and program loader.
struct Machine {
  Machine(DisplayClass displayClass, TickClock& clock, Disk& disk, ProgramLoader& loader,
          bool coprocessor = true)
      : video(displayClass),
        clock(clock),
        disk(disk),
        loader(loader),
        coprocessor(coprocessor),
        lowMemory(video, clock, equipmentWord(displayClass, coprocessor)) {}

  VideoAdapter video;
  TickClock& clock;
  Disk& disk;
  ProgramLoader& loader;
  bool coprocessor;
  LowMemory lowMemory;
};

}  // namespace pc
