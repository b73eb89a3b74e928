#pragma once
#include "host/frame/viewers/chromium/KORChromiumBrowser.h"

// Where korhost --show opens its windows: each an application window of its own (no address bar,
// no tabs), the sign-in window and the notices over the share window, never exactly on top of it.
namespace KorhostWindowPlaces {

inline KORChromiumBrowser::Options Window(int x, int y, int width, int height) {
  KORChromiumBrowser::Options options;
  options.visible = true;
  options.appWindow = true;
  options.x = x;
  options.y = y;
  options.width = width;
  options.height = height;
  return options;
}

inline KORChromiumBrowser::Options Share() { return Window(40, 40, 900, 640); }
inline KORChromiumBrowser::Options SignIn() { return Window(300, 110, 560, 620); }
inline KORChromiumBrowser::Options Notice() { return Window(260, 220, 520, 260); }

}  // namespace KorhostWindowPlaces
