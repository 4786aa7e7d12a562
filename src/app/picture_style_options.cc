/*
 * Registers the options that fill a PictureStyle owned by the caller, which must outlive the parse
 * because CLI11 keeps references to it.
 */
#include "app/picture_style_options.h"

#include <string>
#include <vector>

namespace app {

void addPictureStyleOptions(CLI::App& app, render::PictureStyle& style) {
  std::vector<std::string> names;
  for (const auto monitor :
       {render::Monitor::Green, render::Monitor::Amber, render::Monitor::White}) {
    // Taking the words from monitorName keeps the accepted list in step with the renderer's names.
    names.emplace_back(render::monitorName(monitor));
  }
  // The check has no case filter, so a phosphor must be typed exactly as listed. It runs before
  // the callback, which dereferences the parsed name without testing it.
  app.add_option_function<std::string>(
         "--monitor",
         [&style](const std::string& name) { style.monitor = *render::parseMonitorName(name); },
         "Phosphor of the monochrome monitor in pictures of\n"
         "mda, hercules and ega-mono (default green)")
      ->check(CLI::IsMember(names))
      ->type_name("PHOSPHOR");
  app.add_flag("--aspect", style.aspect,
               "Stretch pictures to the monitor's 4:3 by repeating\n"
               "rows: 720 x 400 and 720 x 350 become 720 x 540,\n"
               "640 x 400, 350 and 200 become 640 x 480");
  // The range is in the words; CLI11 would add its own "INT in [1 - 4]" to the name.
  app.add_option("--scale", style.scale,
                 "Enlarge pictures N times (1 to 4, default 1) by\n"
                 "whole pixels, after --aspect")
      ->check(CLI::Range(1, render::kMaxScale).description(""))
      ->type_name("N");
}

}  // namespace app
