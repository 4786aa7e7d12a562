#pragma once

#include <cstdint>

#include "pc/display_class.h"

namespace pc {

class VideoAdapter;
class TickClock;

// Addresses in the BIOS data area (segment 0x40), as segment * 16 + offset.
namespace bios {
inline constexpr std::uint32_t kEquipmentWord = 0x410;
inline constexpr std::uint32_t kVideoMode = 0x449;
inline constexpr std::uint32_t kScreenColumns = 0x44A;
// The cursor of each of the 8 pages: column then row, counted from 0.
inline constexpr std::uint32_t kCursorPositions = 0x450;
inline constexpr std::uint32_t kActivePage = 0x462;
// The tick count since midnight, 4 bytes.
inline constexpr std::uint32_t kTickCount = 0x46C;
}  // namespace bios

// The BIOS equipment word (0040:0010): bit 0 diskette drives present, bit 1 numeric
// coprocessor present, bits 4-5 initial video mode, bits 6-7 drives less one.
std::uint16_t equipmentWord(DisplayClass displayClass, bool coprocessor);

// The first megabyte as a program reads it with PEEK: the BIOS data area at 0x400-0x4FF
// reads the machine's current state (equipment word, video mode, columns, cursor, active
// page, tick count); every other byte reads 0.
class LowMemory {
 public:
  LowMemory(const VideoAdapter& video, TickClock& clock, std::uint16_t equipment);

  // Address is segment * 16 + offset; it wraps at 1 MiB as on an 8086.
  std::uint8_t readByte(std::uint32_t address) const;
  // Another equipment word, as a machine with other drives or jumpers would have.
  void setEquipment(std::uint16_t equipment) { equipment_ = equipment; }

 private:
  const VideoAdapter& video_;
  TickClock& clock_;
  std::uint16_t equipment_;
};

}  // namespace pc
