#include "app/picture_style_options.h"

#include <string>
#include <vector>

namespace app {

void addPictureStyleOptions(CLI::App& app, render::PictureStyle& style) {
  std::vector<std::string> names;
  for (const auto monitor :
       {render::Monitor::Green, render::Monitor::Amber, render::Monitor::White}) {
    names.emplace_back(render::monitorName(monitor));
  }
  app.add_option_function<std::string>(
         "--monitor",
         [&style](const std::string& name) { style.monitor = *render::parseMonitorName(name); },
         "Phosphor of the monochrome monitor in pictures of mda, hercules and ega-mono")
      ->check(CLI::IsMember(names))
      ->default_str("green");
  app.add_flag("--aspect", style.aspect,
               "Stretch pictures to the monitor's 4:3 (720 x 400 to 720 x 540, ...)");
  app.add_option("--scale", style.scale, "Enlarge pictures N times, by whole pixels")
      ->check(CLI::Range(1, render::kMaxScale))
      ->type_name("N")
      ->default_val(1);
}

}  // namespace app
