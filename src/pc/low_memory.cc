/*
 * Answers memory reads by working out each byte from the video adapter and the clock at the moment
 * of the call. Only the equipment word is stored here, so there is no copy of the screen state to
 * keep in step. The adapter and clock are held by reference and must outlive this object.
 */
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
  // A CGA gives 2 << 4 = 0x20, so with a coprocessor the word is 0x23.
  word |= static_cast<std::uint16_t>(equipmentVideoBits(displayClass) << 4);
  return word;
}

LowMemory::LowMemory(const VideoAdapter& video, TickClock& clock, std::uint16_t equipment)
    : video_(video), clock_(clock), equipment_(equipment) {}

std::uint8_t LowMemory::readByte(std::uint32_t address) const {
  // Wrapping comes first so that an address such as 0x100410 finds the equipment byte at 0x410.
  address &= kAddressMask;
  const HardwareMode mode = video_.hardwareMode();
  switch (address) {
    case bios::kEquipmentWord:
      return lowByte(equipment_);
    case bios::kEquipmentWord + 1:
      return lowByte(equipment_ >> 8);
    case bios::kVideoMode:
      return biosModeNumber(mode);
    case bios::kScreenColumns:
      return lowByte(static_cast<std::uint32_t>(modeFacts(mode).columns));
    case bios::kActivePage:
      return lowByte(static_cast<std::uint32_t>(video_.activePage()));
    default:
      break;
  }
  if (address >= bios::kCursorPositions && address < bios::kCursorPositions + 16) {
    // The table starts at an even address, so even bytes are columns and odd bytes rows: 0x453 is
    // the row of page 1.
    const bool columnByte = (address & 1) == 0;
    const int page = static_cast<int>((address - bios::kCursorPositions) / 2);
    // The adapter keeps one cursor, that of the active page; the other pages read as 0.
    if (page != video_.activePage()) return 0;
    return lowByte(
        static_cast<std::uint32_t>(columnByte ? video_.cursorCol() - 1 : video_.cursorRow() - 1));
  }
  if (address >= bios::kTickCount && address < bios::kTickCount + 4) {
    // Lowest byte first: 0x46D shifts the count right by 8.
    return lowByte(clock_.tickCount() >> (8 * (address - bios::kTickCount)));
  }
  return 0;
}

}  // namespace pc
