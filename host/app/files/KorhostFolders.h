#pragma once
#include <filesystem>

// korhost's folders among the person's own, as the freedesktop.org XDG Base Directory standard names them:
// the config folder ($XDG_CONFIG_HOME, else ~/.config) for what the person writes, the state
// folder ($XDG_STATE_HOME, else ~/.local/state) for what korhost keeps between runs. A variable
// that is not an absolute path is ignored, as that standard says. Empty when there is no home.
std::filesystem::path KorhostConfigFolder();  // .../korhost
std::filesystem::path KorhostStateFolder();   // .../korhost

// "~/.config/korhost/config.toml": the path as the person reads it, the home folder shortened.
std::string KorhostShownPath(const std::filesystem::path& path);
