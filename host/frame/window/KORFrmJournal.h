#pragma once
#include <functional>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// The frame's journal: what a person would see on the screen, in order. korhost prints it as it
// happens (through the sink); tests read it.
namespace KORFrmJournal {

enum class Kind {
  Dialog,        // a notification box was shown: subject = dialog name, title, text = message, style
  DialogClosed,  // subject = dialog name, text = the button that closed it
  PanelAddress,  // subject = viewer component, text = the address it was given
  PanelVisible,  // subject = component instance, text = "shown" or "hidden"
  Script,        // subject = viewer component, text = the script run in the page
  BusyCursor,    // text = "on" or "off"
  Viewer,        // subject = viewer component, text = what the viewer noticed (a page that could
                 // not load, a dropped notification, a closed page)
  Component,     // subject = component, text = what went wrong with it (not created, an event
                 // without a controller); while asked for, also the calls made on it and its
                 // releases (see ComponentDetail)
  Menu,          // subject = menu, text = its items as shown ("[Starter] (greyed)", "---")
  Command,       // subject = command name, text = what it did ("started", "state S: prompt", "ended")
  Error,         // subject = where (a header, a command), text = what went wrong
};

struct Entry {
  Kind kind = Kind::Viewer;
  std::string subject;
  std::string title;
  std::string text;
  unsigned style = 0;
};

// One line for a person: "dialog PublishOnQoLoCmdInvalidSelectionError [error] Title: message".
ExportedByKORPlatform std::string Describe(const Entry& entry);

// Thread-safe. Adds an entry and hands it to the sink.
ExportedByKORPlatform void Add(Entry entry);
ExportedByKORPlatform std::vector<Entry> Entries();
ExportedByKORPlatform void Clear();

// How much the Component entries tell besides failures. The testing API chooses; by default
// only failures, so a person's transcript stays short.
enum class ComponentDetail {
  Failures,
  // Also each call that changes what the component shows, in order, text = the call:
  // "AttachController", "SetPropertyValue Url", "RefreshComponent", "SetVisible 1",
  // "AttachObject".
  Calls,
  // Also each Release of a component ("Release, 2 left"), of one of its properties ("Release
  // property Url, 1 left") and of a component controller (subject = the controller's class,
  // "Release, 0 left"), told once the release is done.
  CallsAndReleases,
};
ExportedByKORPlatform void SetComponentDetail(ComponentDetail detail);
// Whether calls are told: a caller names the component only then.
ExportedByKORPlatform bool TellsCalls();
// Adds a call entry when calls are told.
ExportedByKORPlatform void AddComponentCall(const std::string& subject, const std::string& call);
// Whether releases are told: a caller names what it releases only then.
ExportedByKORPlatform bool TellsReleases();
// Adds a release entry when releases are told.
ExportedByKORPlatform void AddRelease(const std::string& subject, const std::string& what);

// Receives every entry as it is added, on the thread that adds it; empty: none.
using Sink = std::function<void(const Entry&)>;
ExportedByKORPlatform void SetSink(Sink sink);

}  // namespace KORFrmJournal
