#include "pc/low_memory.h"

#include "pc/tick_clock.h"
#include "pc/video_adapter.h"

namespace pc {

namespace {

constexpr std::uint32_t kAddressMask = 0xFFFFF;

std::uint8_t lowByte(std::uint32_t v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

std::uint16_t equipmentWord(DisplayClass displayClass, bool coprocessor) {
  std::uint16_t word = 0x0001;  // one diskette drive
  if (coprocessor) word |= 0x0002;
  word |= static_cast<std::uint16_t>(equipmentVideoBits(displayClass) << 4);
  return word;
}

LowMemory::LowMemory(const VideoAdapter& video, TickClock& clock, std::uint16_t equipment)
    : video_(video), clock_(clock), equipment_(equipment) {}

std::uint8_t LowMemory::readByte(std::uint32_t address) const {
  address &= kAddressMask;
  const int mode = video_.hardwareMode() == kHerculesGraphicsMode ? 7 : video_.hardwareMode();
  switch (address) {
    case 0x410:
      return lowByte(equipment_);
    case 0x411:
      return lowByte(equipment_ >> 8);
    case 0x449:
      return lowByte(static_cast<std::uint32_t>(mode));
    case 0x44A:
      return (mode == 0 || mode == 1 || mode == 4 || mode == 5 || mode == 13) ? 40 : 80;
    case 0x462:
      return lowByte(static_cast<std::uint32_t>(video_.activePage()));
    default:
      break;
  }
  // Cursor position of page 0-7: column then row, counted from 0.
  if (address >= 0x450 && address < 0x460) {
    const bool columnByte = (address & 1) == 0;
    const int page = static_cast<int>((address - 0x450) / 2);
    if (page != video_.activePage()) return 0;
    return lowByte(
        static_cast<std::uint32_t>(columnByte ? video_.cursorCol() - 1 : video_.cursorRow() - 1));
  }
  if (address >= 0x46C && address < 0x470) {
    return lowByte(clock_.tickCount() >> (8 * (address - 0x46C)));
  }
  return 0;
}

}  // namespace pc
