#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pc {

// The kind of display adapter (and monitor) the stand-in PC has. It decides which display
// modes the video BIOS accepts and what the equipment byte says.
enum class DisplayClass { Mda, Hercules, Cga, Mcga, EgaMono, EgaColour, Vga };

// True for the classes that drive a monochrome monitor (text mode 7).
bool isMonochrome(DisplayClass displayClass);

// The option name of each class, in the order they are listed for the user.
struct ClassName {
  DisplayClass displayClass;
  std::string_view name;
};
inline constexpr std::array<ClassName, 7> kClassNames{{
    {DisplayClass::Vga, "vga"},
    {DisplayClass::Mcga, "mcga"},
    {DisplayClass::EgaColour, "ega"},
    {DisplayClass::EgaMono, "ega-mono"},
    {DisplayClass::Cga, "cga"},
    {DisplayClass::Hercules, "hercules"},
    {DisplayClass::Mda, "mda"},
}};

// The option name of a class ("vga", "ega-mono", ...) and back.
std::string_view className(DisplayClass displayClass);
std::optional<DisplayClass> parseClassName(std::string_view name);

// The initial-video-mode field (bits 4-5) of the BIOS equipment byte for each class:
//   0  adapter with its own BIOS: EGA (colour or monochrome monitor) and VGA
//   2  colour 80 x 25: CGA, and MCGA, whose BIOS lives in the system ROM
//   3  monochrome 80 x 25: MDA and Hercules
int equipmentVideoBits(DisplayClass displayClass);

}  // namespace pc
