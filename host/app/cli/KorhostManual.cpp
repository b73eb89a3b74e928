/*
 * Builds the manual page as one roff string, section by section in the order they are read. Text
 * from the command table and the variable list is escaped on its way in, while the fixed parts are
 * roff already. A request such as .SH or .TP counts only at the start of a line, so what stands
 * before it must end with a newline. Roff, Options and Paragraphs see to that; Bold and Italic
 * give only a part of a line.
 */
#include "host/app/cli/KorhostManual.h"

#include <sstream>
#include <vector>

#include "host/app/cli/KorhostEnvironment.h"
#include "host/app/cli/KorhostHelpFormatter.h"

namespace {

// Text inside a line of roff: backslashes and dashes escaped.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A backslash starts an escape in roff, so a literal one becomes \e. A plain dash may be
    // printed as a hyphen, which spoils copying an option such as --select; \- keeps it a minus.
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

// Lines of text for roff, each ended by a newline; none read as a request.
std::string Roff(const std::string& text) {
  std::string lines;
  // Escaped before the loop, because the \& added below must keep its own backslash.
  std::istringstream in(Escaped(text));
  for (std::string line; std::getline(in, line);) {
    // \& prints nothing but takes the first place in the line, so a dot or an apostrophe behind it
    // is plain text.
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line = "\\&" + line;
    lines += line + "\n";
  }
  return lines;
}

// Only the text is escaped: the font switches around it have to reach roff as they are.
std::string Bold(const std::string& text) { return "\\fB" + Escaped(text) + "\\fR"; }
std::string Italic(const std::string& text) { return "\\fI" + Escaped(text) + "\\fR"; }

// A help text's paragraphs: its lines joined, but a block of lines indented by two spaces (a
// sample) kept as it is.
std::string Paragraphs(const std::string& text) {
  std::string out;
  std::string paragraph;
  bool sample = false;
  const auto endParagraph = [&] {
    if (!paragraph.empty()) out += ".PP\n" + Roff(paragraph);
    paragraph.clear();
  };
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const bool indented = line.starts_with("  ");
    // The paragraph so far is written first, else it would land behind the sample. .nf stops roff
    // from joining the lines, .RS indents them.
    if (indented && !sample) {
      endParagraph();
      out += ".PP\n.RS\n.nf\n";
    } else if (!indented && sample) {
      out += ".fi\n.RE\n";
    }
    sample = indented;
    if (indented) out += Roff(line.substr(2));
    else if (line.empty()) endParagraph();
    else paragraph += (paragraph.empty() ? "" : " ") + line;
  }
  // Text that ends inside a sample still needs its closing requests. Only one of these two steps
  // can have something to write, as a sample starts with the paragraph flushed.
  if (sample) out += ".fi\n.RE\n";
  endParagraph();
  return out;
}

std::string Options(const std::vector<const CLI::Option*>& options) {
  std::string out;
  for (const CLI::Option* option : options) {
    std::string names;
    for (const std::string& name : KorhostCommandTable::NamesOf(*option))
      names += (names.empty() ? "" : ", ") + (option->get_positional() ? Italic(name) : Bold(name));
    if (!option->get_positional() && KorhostCommandTable::TakesValue(*option))
      names += " " + Italic(KorhostCommandTable::ValueName(*option));
    if (option->get_expected_max() > 1) names += "...";
    if (option->get_required()) names += " (required)";
    // .TP takes the next line as the tag and indents what follows, so the names have to stay on
    // one line.
    out += ".TP\n" + names + "\n" + Roff(option->get_description());
  }
  return out;
}

}  // namespace

std::string KorhostManualPage(const KorhostCommandTable& table, const std::string& version) {
  const CLI::App& root = table.Root();
  // No hyphenation: variable and option names stay whole.
  std::string page = ".TH KORHOST 1 \"\" \"" + Escaped(version) + "\" \"User Commands\"\n.nh\n";
  page += ".SH NAME\nkorhost \\- the host application of the LUMPublishCommon module\n";
  page += ".SH SYNOPSIS\n.B korhost\n.I COMMAND\n.RI [ OPTIONS ]\n";
  page += ".SH DESCRIPTION\n" + Roff(root.get_description());
  page += ".PP\nGlobal options work before or after the command. Each command's options and examples are below, "
          "as\n.B korhost help\n.I COMMAND\ntells them on the terminal; ENVIRONMENT names the commands each variable "
          "changes.\n";

  page += ".SH COMMANDS\n";
  for (const CLI::App* command : table.Commands()) {
    // .SS takes the rest of its line as the heading, and Roff's newline ends it, so the usage has
    // to be a single line.
    page += ".SS " + Roff(table.Usage(*command));
    page += Roff(command->get_description());
    std::vector<const CLI::Option*> own = KorhostCommandTable::OwnOptions(*command);
    page += Options(own);
    const auto& examples = table.Examples(*command);
    if (!examples.empty()) {
      page += ".PP\nExamples:\n";
      // The command line stays unfilled; .fi comes before the explanation so that it wraps.
      for (const KorhostExample& example : examples)
        page += ".PP\n.RS\n.nf\n" + Roff(example.line) + ".fi\n" + Roff(example.what) + ".RE\n";
    }
    if (!command->get_footer().empty()) page += Paragraphs(command->get_footer());
  }

  std::vector<const CLI::Option*> globals = table.GlobalOptions();
  globals.push_back(root.get_help_ptr());
  page += ".SH GLOBAL OPTIONS\n" + Options(globals);

  page += ".SH ENVIRONMENT\n";
  for (const KorhostVariable& variable : KorhostVariables()) {
    std::string names;
    for (const char* name : variable.names) names += (names.empty() ? "" : ", ") + Bold(name);
    std::string commands;
    for (const char* command : variable.commands) commands += (commands.empty() ? "" : ", ") + std::string(command);
    // A row with an empty list gets no note; the one of KORTemp ends in "; commands: share,
    // publish".
    page += ".TP\n" + names + "\n" + Roff(variable.meaning + std::string(commands.empty() ? "" : "; commands: " + commands));
  }

  // Written in roff by hand, so the dash in the file name sign-in.json is escaped here. .IR
  // alternates italic and roman, which sets the closing bracket right behind the path and upright.
  page += ".SH FILES\n"
          ".TP\n.I $XDG_CONFIG_HOME/korhost/config.toml\n"
          "(else\n.IR ~/.config/korhost/config.toml )\n"
          "Profiles of settings, one TOML section each;\n.B korhost config\nshows what is in effect and where it came "
          "from. An option wins over its variable, a variable over the profile.\n"
          ".TP\n.I $XDG_STATE_HOME/korhost/sign\\-in.json\n"
          "(else\n.IR ~/.local/state/korhost/sign\\-in.json )\n"
          "The sign-in\n.B korhost login\nkeeps: the CAS server's ticket-granting cookie, for that server alone, with "
          "the user and the time of the sign-in; never a password. Mode 0600, in a folder of mode 0700; korhost "
          "refuses the file when others can read it.\n.B korhost logout\nends the session and removes it.\n";

  // The help's four lines have no blank or indented one among them, so they become one filled
  // paragraph.
  page += ".SH EXIT STATUS\n" + Paragraphs(KorhostHelpFormatter::OutputAndExitStatus());
  page += ".SH SEE ALSO\n.BR xdg\\-open (1),\n.BR chromium (1)\n";
  return page;
}
