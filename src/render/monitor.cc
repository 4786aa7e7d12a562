/*
 * Keeps one table of monitors, from which names, parsing and colour levels are all answered by
 * linear search.
 */
#include "render/monitor.h"

namespace render {

namespace {

struct MonitorEntry {
  Monitor monitor;
  std::string_view name;
  std::array<Rgb, 3> levels;
};

// The levels stand in the order of kMonoDark, kMonoNormal and kMonoBright, which index them.
constexpr std::array<MonitorEntry, 3> kMonitors{{
    {Monitor::Green, "green", {{{0x00, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0x55, 0xFF, 0x55}}}},
    {Monitor::Amber, "amber", {{{0x00, 0x00, 0x00}, {0xAA, 0x75, 0x00}, {0xFF, 0xB0, 0x00}}}},
    {Monitor::White, "white", {{{0x00, 0x00, 0x00}, {0xAA, 0xAA, 0xAA}, {0xFF, 0xFF, 0xFF}}}},
}};

const MonitorEntry& entryOf(Monitor monitor) {
  for (const auto& entry : kMonitors) {
    if (entry.monitor == monitor) return entry;
  }
  // A value outside the table falls back to green.
  return kMonitors[0];
}

}  // namespace

std::string_view monitorName(Monitor monitor) {
  return entryOf(monitor).name;
}

// The match is exact, so "Green" gives nullopt.
std::optional<Monitor> parseMonitorName(std::string_view name) {
  for (const auto& entry : kMonitors) {
    if (entry.name == name) return entry.monitor;
  }
  return std::nullopt;
}

const std::array<Rgb, 3>& monochromeLevels(Monitor monitor) {
  return entryOf(monitor).levels;
}

}  // namespace render
