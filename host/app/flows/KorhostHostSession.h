#pragma once
#include <string>
#include <vector>

#include "host/app/output/KorhostJournal.h"

class KORFrmMenu;

// The host as a person has it open: the module loaded by name from the module path, a product
// file, the current editor with its selection, and the menu of the module's entry points (those
// the dictionary holds for the module's late types). Closed again when the object goes.
class KorhostHostSession {
 public:
  KorhostHostSession() = default;
  ~KorhostHostSession();
  KorhostHostSession(const KorhostHostSession&) = delete;
  KorhostHostSession& operator=(const KorhostHostSession&) = delete;

  // Answers false after explaining what is missing, or without a word when the host's work was
  // asked to stop while the product file was read (the flow tells what that means).
  bool Open(KorhostJournal& journal, const std::string& productFile);
  // Selects the objects of these display names (or identifiers), in place of the selection
  // before; a name the file does not hold is told with the names nearest to it.
  bool Select(KorhostJournal& journal, const std::vector<std::string>& names);
  // Shows the menu (the entry points fill it for the selection) and answers whether it offers
  // the command of that header, available.
  bool Offers(const std::string& header);

  KORFrmMenu* Menu() const { return _Menu; }

 private:
  KORFrmMenu* _Menu = nullptr;
  bool _Opened = false;
};

// True when no command but the main window lives: the flow's command has ended.
bool KorhostNoCommandLeft();
