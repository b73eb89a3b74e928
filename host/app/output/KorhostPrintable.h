#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// What korhost prints reaches a terminal, and much of it came from a server, a page or a file:
// a control character there could colour the screen, set the window title or forge a line.
// Every line korhost prints goes through KorhostPrintLine.

// The text with each control character (C0, DEL, C1) and each byte that is no UTF-8 shown as a
// visible escape ("\x1b", "\u009b"), so that it prints as one inert line.
std::string KorhostPrintable(std::string_view text);
// Prints the text made printable and a newline, and flushes.
void KorhostPrintLine(std::FILE* out, std::string_view text);
// The lines of a text of several (a notice that lists products), split at each line feed (a
// carriage return before it dropped), empty ones left out; to be printed each on its own.
std::vector<std::string> KorhostLines(std::string_view text);
// A media identifier as servers give them: 1 to 64 letters, digits, '-' or '_'.
bool KorhostIsMediaId(std::string_view text);
// The failure sentence for a media identifier of another form: it is not printed as one.
std::string KorhostUnlikeMediaId(std::string_view text);
