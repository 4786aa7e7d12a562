/*
 * Translates a display class to and from its option name and to its equipment bits. Both name
 * lookups search the same table, so a name that parses also prints back unchanged.
 */
#include "pc/display_class.h"

namespace pc {

bool isMonochrome(DisplayClass displayClass) {
  return displayClass == DisplayClass::Mda || displayClass == DisplayClass::Hercules ||
         displayClass == DisplayClass::EgaMono;
}

std::string_view className(DisplayClass displayClass) {
  for (const auto& [cls, name] : kClassNames) {
    if (cls == displayClass) return name;
  }
  return "?";
}

std::optional<DisplayClass> parseClassName(std::string_view name) {
  for (const auto& [cls, clsName] : kClassNames) {
    // The match is exact, letter case included: "vga" is found, "VGA" gives nothing.
    if (clsName == name) return cls;
  }
  return std::nullopt;
}

// The result is the bare field value, 0 to 3; equipmentWord() shifts it into bits 4-5.
int equipmentVideoBits(DisplayClass displayClass) {
  switch (displayClass) {
    case DisplayClass::Vga:
    case DisplayClass::EgaColour:
    case DisplayClass::EgaMono:
      return 0;
    case DisplayClass::Cga:
    case DisplayClass::Mcga:
      return 2;
    case DisplayClass::Hercules:
    case DisplayClass::Mda:
      return 3;
  }
  return 0;
}

}  // namespace pc
