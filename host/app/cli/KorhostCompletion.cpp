/*
 * Generates the bash, zsh and fish completion scripts from korhost's command table, so the
 * options, commands and choices they offer are the ones the parser knows. Globals and Commands
 * first reduce the CLI11 objects to plain Word and Command values, and each shell's generator then
 * turns those into script text. The kind string in a Word links the two halves: it decides which
 * completion action the script takes. Object and profile names are not written into the script. It
 * runs korhost again while completing, through `objects --names` and `config --profiles`, and
 * reads one name per line.
 */
#include "host/app/cli/KorhostCompletion.h"

#include <set>

namespace {

// What completion needs of one option or positional, read from the table.
struct Word {
  std::vector<std::string> names;  // "--select"; "-q", "--quiet"
  std::string kind;                // "" for a flag; text, file, object, profile, topic, choice
  std::vector<std::string> choices;
  std::string about;               // the first clause of its help
  bool repeatable = false;
};

// One subcommand with only its own options. The global ones are kept apart, because each script
// offers them both before and after the command.
struct Command {
  std::string name;
  std::string about;
  std::vector<Word> options;
  std::vector<Word> positionals;
};

// These strings are a contract with the generators: bash echoes them into its script and matches
// them there in _korhost_add_value, while zsh and fish compare them in C++. A new kind needs a
// branch in each of them, or it completes like plain text. ProductFile and File share one kind, as
// both complete to paths.
std::string KindOf(const KorhostValues& values) {
  switch (values.kind) {
    case KorhostValueKind::File:
    case KorhostValueKind::ProductFile: return "file";
    case KorhostValueKind::ObjectName: return "object";
    case KorhostValueKind::Choice: return "choice";
    case KorhostValueKind::Profile: return "profile";
    case KorhostValueKind::Topic: return "topic";
    case KorhostValueKind::Text: break;
  }
  return "text";
}

// Keeps the text up to the first "; ", or all of it when there is none, since find then returns
// npos.
std::string FirstClause(std::string text) {
  text = text.substr(0, text.find("; "));
  // The cut falls on the last space at or before index 87, so no word is split and the dots bring
  // the result to 90 bytes at most. A 120-byte clause with its last such space at 85 becomes 85 +
  // 3 = 88 bytes.
  if (text.size() > 90) text = text.substr(0, text.rfind(' ', 87)) + "...";
  return text;
}

Word WordOf(const KorhostCommandTable& table, const CLI::Option& option) {
  Word word;
  word.names = KorhostCommandTable::NamesOf(option);
  const KorhostValues values = table.ValuesOf(option);
  // An empty kind is how the generators recognize a flag, so it is set only when the option takes
  // a value, whatever ValuesOf reports.
  if (KorhostCommandTable::TakesValue(option)) word.kind = KindOf(values);
  word.choices = values.choices;
  word.about = FirstClause(option.get_description());
  // CLI11's expected maximum counts the values one option accepts, so anything above 1 is treated
  // as a list.
  word.repeatable = option.get_expected_max() > 1;
  return word;
}

std::vector<Word> Globals(const KorhostCommandTable& table) {
  std::vector<Word> words;
  for (const CLI::Option* option : table.GlobalOptions()) words.push_back(WordOf(table, *option));
  // The help flag is fetched from the root and dereferenced without a check, so the root app must
  // keep one.
  words.push_back(WordOf(table, *table.Root().get_help_ptr()));
  return words;
}

// Keeps the table's order for commands and for their words. The order of the positionals matters:
// bash and zsh derive each one's position from its index here.
std::vector<Command> Commands(const KorhostCommandTable& table) {
  std::vector<Command> commands;
  for (const CLI::App* app : table.Commands()) {
    Command command{app->get_name(), FirstClause(app->get_description()), {}, {}};
    for (const CLI::Option* option : KorhostCommandTable::OwnOptions(*app))
      (option->get_positional() ? command.positionals : command.options).push_back(WordOf(table, *option));
    commands.push_back(std::move(command));
  }
  return commands;
}

// The separator is added only once the text holds something, so there is none at the front, and an
// empty list gives an empty string.
std::string Join(const std::vector<std::string>& words, const std::string& between = " ") {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : between) + word;
  return text;
}

// A help topic is either the fixed word "environment" or the name of a command, so new commands
// become topics by themselves.
std::vector<std::string> TopicWords(const std::vector<Command>& commands) {
  std::vector<std::string> words = {"environment"};
  for (const Command& c : commands) words.push_back(c.name);
  return words;
}

// A text in single quotes for a shell.
std::string Quoted(const std::string& text) {
  // A single-quoted shell string cannot hold a single quote, so each one closes the string, adds
  // an escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// ---- bash ----

std::string BashKind(const Word& word) {
  // The choices travel inside the kind, as in "choice:a b". The script matches the prefix with
  // `choice:*`, strips it and offers the rest as words.
  return word.kind == "choice" ? "choice:" + Join(word.choices) : word.kind;
}

// Builds the bodies of three lookup functions as `case` statements: the kind of an option's value,
// a command's own options, and the kind of a positional. The fixed part of the script calls these
// and holds no command names apart from the joined word lists.
std::string Bash(const KorhostCommandTable& table) {
  const std::vector<Command> commands = Commands(table);
  const std::vector<Word> globals = Globals(table);
  // Two `case` statements follow each other in one function. The first looks at the option alone,
  // for the globals; the second looks at COMMAND:OPTION, so two commands can use one option name
  // with different kinds.
  std::string optionKinds = "  case $2 in\n";
  // Global options must be recognized before a command is typed, when $1 is still empty. The
  // `return` keeps the second `case` from echoing another kind after a match.
  for (const Word& w : globals)
    if (!w.kind.empty()) optionKinds += "    " + Join(w.names, "|") + ") echo " + Quoted(BashKind(w)) + "; return ;;\n";
  optionKinds += "  esac\n  case $1:$2 in\n";
  std::string optionLists = "  case $1 in\n";
  std::string positionalKinds = "  case $1 in\n";
  for (const Command& c : commands) {
    std::vector<std::string> names;
    for (const Word& w : c.options) {
      names.insert(names.end(), w.names.begin(), w.names.end());
      // A flag is listed among the names but gets no kind. The script reads the empty answer as
      // "the next word is not this option's value".
      if (w.kind.empty()) continue;
      std::vector<std::string> keys;
      for (const std::string& n : w.names) keys.push_back(c.name + ":" + n);
      optionKinds += "    " + Join(keys, "|") + ") echo " + Quoted(BashKind(w)) + " ;;\n";
    }
    optionLists += "    " + c.name + ") echo " + Quoted(Join(names)) + " ;;\n";
    if (c.positionals.empty()) continue;
    positionalKinds += "    " + c.name + ")\n      case $2 in\n";
    for (size_t i = 0; i < c.positionals.size(); ++i) {
      const Word& p = c.positionals[i];
      // Positions count from 0. A repeatable last positional becomes `*`, which takes each
      // position the numbered patterns before it leave over: with two positionals, the second
      // repeatable, the patterns are 0 and *, and position 5 falls to the second.
      positionalKinds += "        " + (p.repeatable && i + 1 == c.positionals.size() ? std::string("*") : std::to_string(i)) +
                         ") echo " + Quoted(BashKind(p)) + " ;;\n";
    }
    positionalKinds += "      esac ;;\n";
  }
  optionKinds += "  esac\n";
  optionLists += "  esac\n";
  positionalKinds += "  esac\n";
  // Appended to the command's own options whenever the current word starts with a dash, and
  // offered alone while there is no command yet.
  std::vector<std::string> globalNames;
  for (const Word& w : globals) globalNames.insert(globalNames.end(), w.names.begin(), w.names.end());
  std::vector<std::string> commandNames;
  for (const Command& c : commands) commandNames.push_back(c.name);

  // _korhost walks the words before the cursor to find the command, the product file and the count
  // of positionals. Bash may split `--a=v` into `--a`, `=` and `v`, so the walk skips the `=` as
  // well as the value, and the lookup for the current word checks two words back. For `korhost
  // objects f` followed by a new word, command is objects, product is f and positional is 1.
  // Object names are escaped with %q unless the user has already opened a quote.
  return "# bash completion for korhost, written by `korhost completion bash` from korhost's command table.\n"
         "# Load it with: source <(korhost completion bash)\n\n"
         "# COMMAND OPTION: the kind of value the option takes; nothing for a flag.\n"
         "_korhost_option_kind() {\n" + optionKinds + "}\n\n"
         "# COMMAND: its options (the global ones are added).\n"
         "_korhost_own_options() {\n" + optionLists + "}\n\n"
         "# COMMAND N: the kind of its Nth word that is no option (from 0).\n"
         "_korhost_positional_kind() {\n" + positionalKinds + "}\n\n"
         "_korhost_add_words() {\n"
         "  local IFS=$' \\t\\n'\n"
         "  COMPREPLY+=($(compgen -W \"$*\" -- \"$cur\"))\n"
         "}\n\n"
         "# The object names of the product file, as korhost objects --names reads them.\n"
         "_korhost_add_objects() {\n"
         "  local file=${1/#\\~/$HOME} name quoted plain\n"
         "  [[ -n $file && -f $file ]] || return\n"
         "  plain=${cur#[\\\"\\']}\n"
         "  plain=${plain//\\\\/}\n"
         "  while IFS= read -r name; do\n"
         "    [[ $name == \"$plain\"* ]] || continue\n"
         "    if [[ $cur == [\\\"\\']* ]]; then\n"
         "      COMPREPLY+=(\"$name\")\n"
         "    else\n"
         "      printf -v quoted '%q' \"$name\"\n"
         "      COMPREPLY+=(\"$quoted\")\n"
         "    fi\n"
         "  done < <(\"$program\" objects --names \"$file\" 2>/dev/null)\n"
         "}\n\n"
         "_korhost_add_value() {\n"
         "  case $1 in\n"
         "    file) compopt -o filenames 2>/dev/null; local IFS=$'\\n'; COMPREPLY+=($(compgen -f -- \"$cur\")) ;;\n"
         "    object) _korhost_add_objects \"$product\" ;;\n"
         "    profile) _korhost_add_words $(\"$program\" config --profiles 2>/dev/null) ;;\n"
         "    topic) _korhost_add_words " + Join(TopicWords(commands)) + " ;;\n"
         "    choice:*) _korhost_add_words ${1#choice:} ;;\n"
         "  esac\n"
         "}\n\n"
         "_korhost() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} program=${COMP_WORDS[0]/#\\~/$HOME}\n"
         "  local command= product= positional=0 i word kind option=\n"
         "  COMPREPLY=()\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    word=${COMP_WORDS[i]}\n"
         "    case $word in\n"
         "      -*)\n"
         "        kind=$(_korhost_option_kind \"$command\" \"${word%%=*}\")\n"
         "        if [[ -n $kind && $word != *=* ]]; then\n"
         "          [[ ${COMP_WORDS[i+1]} == = ]] && ((i++))\n"
         "          ((i++))\n"
         "        fi ;;\n"
         "      =) ;;\n"
         "      *)\n"
         "        if [[ -z $command ]]; then\n"
         "          command=$word\n"
         "        else\n"
         "          ((positional == 0)) && product=$word\n"
         "          ((positional++))\n"
         "        fi ;;\n"
         "    esac\n"
         "  done\n"
         "  if [[ $cur == = ]]; then\n"
         "    option=$prev\n"
         "    cur=\n"
         "  elif [[ $prev == = ]]; then\n"
         "    option=${COMP_WORDS[COMP_CWORD-2]}\n"
         "  elif [[ $prev == -* ]]; then\n"
         "    option=$prev\n"
         "  fi\n"
         "  if [[ -n $option ]]; then\n"
         "    kind=$(_korhost_option_kind \"$command\" \"$option\")\n"
         "    if [[ -n $kind ]]; then\n"
         "      _korhost_add_value \"$kind\"\n"
         "      return\n"
         "    fi\n"
         "  fi\n"
         "  if [[ $cur == -* ]]; then\n"
         "    _korhost_add_words $(_korhost_own_options \"$command\") " + Join(globalNames) + "\n"
         "    return\n"
         "  fi\n"
         "  if [[ -z $command ]]; then\n"
         "    _korhost_add_words " + Join(commandNames) + "\n"
         "    return\n"
         "  fi\n"
         "  kind=$(_korhost_positional_kind \"$command\" \"$positional\")\n"
         "  [[ -z $kind ]] && kind=$(_korhost_positional_kind \"$command\" '*')\n"
         "  [[ -n $kind ]] && _korhost_add_value \"$kind\"\n"
         "}\n\n"
         "complete -F _korhost korhost\n";
}

// ---- zsh ----

// Text inside an _arguments description or action: its brackets and colons escaped.
std::string ZshText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string ZshAction(const Word& w, const std::vector<Command>& commands) {
  if (w.kind == "file") return "_files";
  if (w.kind == "object") return "_korhost_objects";
  if (w.kind == "profile") return "_korhost_profiles";
  if (w.kind == "topic") return "(" + Join(TopicWords(commands)) + ")";
  if (w.kind == "choice") return "(" + Join(w.choices) + ")";
  // For _arguments, a single space as the action means that a value is required but there is
  // nothing to offer.
  return " ";
}

std::string ZshSpec(const Word& w, const std::vector<Command>& commands) {
  // The value's label is the last name without its two dashes, so an option that takes a value
  // must have its long name last. A flag has no value part.
  const std::string value = w.kind.empty() ? "" : ":" + ZshText(w.names.back().substr(2)) + ":" + ZshAction(w, commands);
  const std::string about = "[" + ZshText(w.about) + "]";
  const std::string many = w.repeatable ? "*" : "";
  // The `=` lets the value follow either as the next word or after an equals sign. The leading
  // star lets the option be offered again after it has been given.
  if (w.names.size() == 1) return Quoted(many + w.names.front() + (w.kind.empty() ? "" : "=") + about + value);
  // "-q" and "--quiet" exclude each other.
  std::string spec;
  // One spec is written per spelling, each with the full list of spellings in parentheses, as in
  // '(-q --quiet)-q[...]' and '(-q --quiet)--quiet[...]'. Using either one then removes both from
  // the offers.
  for (const std::string& name : w.names)
    spec += (spec.empty() ? "" : " ") + Quoted("(" + Join(w.names) + ")" + name + (w.kind.empty() ? "" : "=") + about + value);
  return spec;
}

// Completion runs in two stages: an outer _arguments finds the command, then the `case` branch
// built here runs a second _arguments with that command's specs. The global specs go to both, so
// they complete on either side of the command.
std::string Zsh(const KorhostCommandTable& table) {
  const std::vector<Command> commands = Commands(table);
  std::string globals = "  globals=(\n";
  for (const Word& w : Globals(table)) globals += "    " + ZshSpec(w, commands) + "\n";
  globals += "  )\n";
  std::string list = "      commands=(\n";
  std::string cases;
  for (const Command& c : commands) {
    // _describe splits each entry at the colon into the word and its description.
    list += "        " + Quoted(c.name + ":" + c.about) + "\n";
    cases += "        " + c.name + ")\n          _arguments -S $globals";
    for (const Word& w : c.options) cases += " \\\n            " + ZshSpec(w, commands);
    for (size_t i = 0; i < c.positionals.size(); ++i) {
      const Word& p = c.positionals[i];
      // _arguments numbers positionals from 1, unlike the bash table, and `*` stands for all the
      // remaining ones.
      const std::string position = p.repeatable ? "*" : std::to_string(i + 1);
      cases += " \\\n            " + Quoted(position + ":" + ZshText(p.names.front()) + ":" + ZshAction(p, commands));
    }
    cases += " ;;\n";
  }
  list += "      )\n";
  // The `*::` spec narrows `words` to the command and what follows, so the program's path is saved
  // in _korhost_program beforehand for the two helpers to run. In _korhost_objects, line[1] is
  // then the command's first word. The closing test serves both ways of loading: autoloaded from
  // $fpath, the file's body runs as _korhost itself and must call the function it has just
  // defined; when sourced, it only registers it.
  return "#compdef korhost\n"
         "# zsh completion for korhost, written by `korhost completion zsh` from korhost's command table.\n"
         "# Load it with: source <(korhost completion zsh), or put it in a folder of $fpath as _korhost.\n\n"
         "# The object names of the product file given before (the command's first word).\n"
         "_korhost_objects() {\n"
         "  local file=${~line[1]} names\n"
         "  [[ -f $file ]] || return 1\n"
         "  names=(${(f)\"$($_korhost_program objects --names $file 2>/dev/null)\"})\n"
         "  compadd -a names\n"
         "}\n\n"
         "_korhost_profiles() {\n"
         "  local profiles\n"
         "  profiles=(${(f)\"$($_korhost_program config --profiles 2>/dev/null)\"})\n"
         "  compadd -a profiles\n"
         "}\n\n"
         "_korhost() {\n"
         "  local curcontext=$curcontext state line _korhost_program=${~words[1]}\n"
         "  local -a globals commands\n"
         "  typeset -A opt_args\n" + globals +
         "  _arguments -C $globals '1: :->command' '*:: :->arguments' && return\n"
         "  case $state in\n"
         "    command)\n" + list +
         "      _describe -t commands 'korhost command' commands ;;\n"
         "    arguments)\n"
         "      curcontext=${curcontext%:*:*}:korhost-$words[1]:\n"
         "      case $words[1] in\n" + cases +
         "      esac ;;\n"
         "  esac\n"
         "}\n\n"
         "if [[ $funcstack[1] == _korhost ]]; then\n"
         "  _korhost \"$@\"\n"
         "else\n"
         "  compdef _korhost korhost\n"
         "fi\n";
}

// ---- fish ----

std::string Fish(const KorhostCommandTable& table) {
  const std::vector<Command> commands = Commands(table);
  // Names of all options that take a value, which the script needs to tell an option's value from
  // a plain word. One list serves all commands, so a name that takes a value in one of them counts
  // as doing so everywhere. The set drops duplicates and gives a stable order.
  std::set<std::string> valued;
  const auto noteValued = [&](const Word& w) {
    if (!w.kind.empty()) valued.insert(w.names.begin(), w.names.end());
  };
  for (const Word& w : Globals(table)) noteValued(w);
  for (const Command& c : commands)
    for (const Word& w : c.options) noteValued(w);

  // Writes one `complete` line for an option, with all its spellings. An empty condition, used for
  // the globals, makes it apply everywhere.
  const auto line = [&](const std::string& condition, const Word& w) {
    std::string text = "complete -c korhost";
    if (!condition.empty()) text += " -n " + Quoted(condition);
    // Fish wants names without dashes: "--quiet" becomes `-l quiet` and "-q" becomes `-s q`.
    for (const std::string& name : w.names) text += name.starts_with("--") ? " -l " + name.substr(2) : " -s " + name.substr(1);
    if (!w.kind.empty()) text += " -r";
    // The script turns file completion off for korhost as a whole, so options that take a path
    // must force it back on with -F.
    if (w.kind == "file") text += " -F";
    else if (w.kind == "object") text += " -f -a '(__korhost_objects)'";
    else if (w.kind == "profile") text += " -f -a '(__korhost_profiles)'";
    else if (w.kind == "choice") text += " -f -a " + Quoted(Join(w.choices));
    else if (!w.kind.empty()) text += " -f";
    return text + " -d " + Quoted(w.about) + "\n";
  };
  std::string lines;
  for (const Word& w : Globals(table)) lines += line("", w);
  for (const Command& c : commands) {
    // A command name is offered only while no plain word has been typed, so it is not suggested
    // again as an argument.
    lines += "complete -c korhost -n __korhost_needs_command -a " + c.name + " -d " + Quoted(c.about) + "\n";
    const std::string using_ = "__korhost_using " + c.name;
    for (const Word& w : c.options) lines += line(using_, w);
    // The condition tests the command and not the position, so these candidates apply to each
    // plain word after it.
    for (const Word& p : c.positionals) {
      if (p.kind == "file") lines += "complete -c korhost -n " + Quoted(using_) + " -F\n";
      else if (p.kind == "choice") lines += "complete -c korhost -n " + Quoted(using_) + " -f -a " + Quoted(Join(p.choices)) + "\n";
      else if (p.kind == "topic") lines += "complete -c korhost -n " + Quoted(using_) + " -f -a " + Quoted(Join(TopicWords(commands))) + "\n";
    }
  }
  std::vector<std::string> valuedNames(valued.begin(), valued.end());
  // __korhost_plain_words drops the program name, the options and their separate values. The
  // `--*=*` case comes first because such an option carries its value and must not make the next
  // word be skipped. If `--a` takes a value, `korhost --a x objects f` leaves objects and f, which
  // is why words[1] is the command and words[2] the product file.
  return "# fish completion for korhost, written by `korhost completion fish` from korhost's command table.\n"
         "# Load it with: korhost completion fish | source\n\n"
         "set -g __korhost_valued " + Join(valuedNames) + "\n\n"
         "# The words given that are no option nor an option's value: the command, then its own.\n"
         "function __korhost_plain_words\n"
         "    set -l words (commandline -opc)\n"
         "    set -e words[1]\n"
         "    set -l skip 0\n"
         "    for word in $words\n"
         "        if test $skip = 1\n"
         "            set skip 0\n"
         "            continue\n"
         "        end\n"
         "        switch $word\n"
         "            case '--*=*'\n"
         "            case '-*'\n"
         "                contains -- $word $__korhost_valued; and set skip 1\n"
         "            case '*'\n"
         "                echo $word\n"
         "        end\n"
         "    end\n"
         "end\n\n"
         "function __korhost_needs_command\n"
         "    set -l words (__korhost_plain_words)\n"
         "    test (count $words) -eq 0\n"
         "end\n\n"
         "function __korhost_using\n"
         "    set -l words (__korhost_plain_words)\n"
         "    test \"$words[1]\" = $argv[1]\n"
         "end\n\n"
         "function __korhost_objects\n"
         "    set -l words (__korhost_plain_words)\n"
         "    set -l file (string replace -r '^~' $HOME -- \"$words[2]\")\n"
         "    test -f \"$file\"; or return\n"
         "    set -l program (commandline -opc)[1]\n"
         "    $program objects --names $file 2>/dev/null\n"
         "end\n\n"
         "function __korhost_profiles\n"
         "    set -l program (commandline -opc)[1]\n"
         "    $program config --profiles 2>/dev/null\n"
         "end\n\n"
         "complete -c korhost -f\n" + lines;
}

}  // namespace

// Keep this list in step with the branches of KorhostCompletionScript. The static vector lives
// until the program ends, so callers may hold on to the reference.
const std::vector<std::string>& KorhostCompletionShells() {
  static const std::vector<std::string> shells = {"bash", "zsh", "fish"};
  return shells;
}

// The name must match exactly, in lower case. Anything else, an empty name included, gives
// nullopt, and reporting that is left to the caller.
std::optional<std::string> KorhostCompletionScript(const KorhostCommandTable& table, const std::string& shell) {
  if (shell == "bash") return Bash(table);
  if (shell == "zsh") return Zsh(table);
  if (shell == "fish") return Fish(table);
  return std::nullopt;
}
