#pragma once

namespace intro {

// The names of the intro's scenes, in the order they begin: each is told to the views
// (console::Runtime::beginScene) just before its first output.
inline constexpr const char* kTitleScene = "title screen";
inline constexpr const char* kFirstPanelScene = "first panel";
inline constexpr const char* kTextScene = "text";
inline constexpr const char* kWarningPanelScene = "warning panel";
inline constexpr const char* kWarningScene = "warning";
inline constexpr const char* kHandOverScene = "hand-over";

}  // namespace intro
