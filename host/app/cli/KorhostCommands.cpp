/*
 * Declares korhost's whole command line: the global options and each command with its options,
 * examples and help text. The KorhostCommands constructor sets up the root app and then calls one
 * Add function per command, which enters the command in the table, keeps its pointer in a member
 * and binds its options to fields of KorhostChoices. Nothing is carried out here: parsing fills
 * those fields, and other code acts on them. CLI11 keeps references to the fields, so the
 * KorhostChoices object must stay alive and in place until parsing is done.
 */
#include "host/app/cli/KorhostCommands.h"

#include "host/app/cli/KorhostCompletion.h"
#include "host/app/cli/KorhostDuration.h"
#include "host/app/cli/KorhostModuleVersion.h"

#ifndef KORHOST_VERSION
// Used when the build defines no version. A definition from the build has to be a string literal,
// because KorhostVersionText appends it to a string.
#define KORHOST_VERSION "0"
#endif

namespace {

constexpr const char* kDescription =
    "korhost: the host application of the LUMPublishCommon module. share and publish load the module, open a "
    "product file, select objects by name, show the menu the module fills and run its command as a person does; "
    "login signs in once for all of them; types, upload and edit make one web-service call each.";

// Appears only inside example lines and is not opened here. The path is relative, so the examples
// work as typed only from the folder that contains resources.
constexpr const char* kSample = "resources/products/bicycle.json";

// CLI11's check, without its word in the value's name ("PRODUCT_FILE", not "TEXT:FILE").
CLI::Validator AnExistingFile() { return CLI::Validator(CLI::ExistingFile).description(""); }

// --timeout as people type it: "90", "90s", "2m"; anything else is refused before korhost starts.
CLI::Validator DurationValidator() {
  // CLI11 takes an empty return as success and any other text as the error to show. On success the
  // lambda also rewrites the argument into plain seconds, so "2m" reaches the number field as 120.
  // It therefore has to be attached with transform(): check() works on a copy, and the unchanged
  // "2m" would then fail to convert to a number.
  return CLI::Validator(
             [](std::string& text) {
               const auto seconds = KorhostParseDuration(text);
               if (!seconds) return "\"" + text + "\" is no positive duration (e.g. 90, 90s, 2m or 1m30s)";
               text = std::to_string(*seconds);
               return std::string();
             },
             "")
      .description("");
}

// Binds the options that belong to korhost itself rather than to one command. The defaults named
// in the help texts are not applied here: an option that is not given leaves its field as it was,
// and the variables and the profile are consulted elsewhere. A change to a default therefore means
// changing the text here as well.
void AddGlobalOptions(KorhostCommandTable& table, KorhostChoices::Global& global) {
  table.AddGlobal("--server", global.server, "community server address (default: TQOLOER_URL)")->type_name("ADDRESS");
  table.AddGlobal("--cas", global.cas,
                  "CAS login server address (default: TQOLOER_CAS_URL, else found from the community server's "
                  "redirect)")
      ->type_name("ADDRESS");
  table.AddGlobal("--user", global.user, "user name of the CAS sign-in (default: KOR_LOGON_USER, else asked)")->type_name("NAME");
  // The Profile kind only tells completion what to offer. Values adds a check for the Choice kind
  // alone, so an unknown profile name passes the parser.
  table.Values(table.AddGlobal("--profile", global.profile,
                               "the profile of the config file to take settings from (default: KORHOST_PROFILE, "
                               "else the profile default when there is one)")
                   ->type_name("NAME"),
               KorhostValues{KorhostValueKind::Profile, {}});
  table.AddGlobalFlag("--password-stdin", global.passwordStdin,
                      "read the CAS password from the first line of standard input (in place of KOR_LOGON_PASSWORD)");
  table.AddGlobalFlag("--json", global.json, "results as JSON, one object per line on standard output");
  // CLI11 accepts -q and -v together and sets both fields. That quiet wins is not settled here but
  // by the code that reads them.
  table.AddGlobalFlag("-q,--quiet", global.quiet, "print no journal, only results and failures (wins over -v)");
  table.AddGlobalFlag("-v,--verbose", global.verbose, "print the whole journal: requests, menus, host internals");
  // The version text comes from a function, which CLI11 calls only when --version is given, so
  // other runs do not pay for looking up the module's version. The group has to be set by hand,
  // since this option does not go through AddGlobalFlag; without it GlobalOptions would miss it.
  table.Root()
      .set_version_flag(
          "--version", [] { return KorhostVersionText() + "\n" + KorhostModuleVersionLine(); },
          "print korhost's version and the module's as the host loads it, and exit")
      ->group(KorhostCommandTable::kGlobalGroup);
}

// The user and password options shown in the examples are global ones; the command's only option
// of its own is --status.
void AddLogin(KorhostCommands& c, KorhostChoices& choices) {
  c.login = c.table.Add(
      "login", "sign in through the CAS server and keep the session for the later commands",
      {{"korhost login", "signs in, asking on the terminal for what KOR_LOGON_USER and KOR_LOGON_PASSWORD leave out"},
       {"printf '%s\\n' \"$PASSWORD\" | korhost login --user alice --password-stdin",
        "signs in from a script, the password on standard input"},
       {"korhost login --status", "tells whether a sign-in is kept, for which servers and user, and since when"}});
  c.login->add_flag("--status", choices.loginStatus,
                    "tell whether a sign-in is kept, for which servers and user, and since when (without asking a "
                    "server); exit 1 when none is");
  c.login->footer("korhost login always signs in anew. The CAS server's session cookie is kept in the state folder\n"
                  "($XDG_STATE_HOME, else ~/.local/state) in korhost/sign-in.json, which only you can read; the\n"
                  "password is never kept. When the CAS server no longer takes it, korhost asks again (a script\n"
                  "without a password is told so).");
}

// The second parameter has no name because logout has no options of its own. It is kept so that
// the Add functions for commands share one signature.
void AddLogout(KorhostCommands& c, KorhostChoices&) {
  c.logout = c.table.Add("logout", "end the kept session at the CAS server and remove it",
                         {{"korhost logout", "signs out of the CAS server in effect and forgets its sign-in"},
                          {"korhost logout --profile work", "the same for the CAS server of the profile work"}});
}

// EXTENSION is a positional that is not required and takes several words. Without any, the list
// stays empty, and KorhostRunTypes takes that as the request to print every accepted type.
void AddTypes(KorhostCommands& c, KorhostChoices& choices) {
  c.types = c.table.Add("types", "list the file types the server accepts, with their size limits",
                        {{"korhost types", "lists every accepted type, its extensions and its size limit"},
                         {"korhost types kvmd pdf", "tells whether these two are accepted; exit status 1 when one is not"}});
  c.types->add_option("EXTENSION", choices.extensions, "only these extensions (e.g. kvmd pdf); exit 1 when one is not accepted");
}

// Fills the KorhostUploadChoice that KorhostRunUpload reads. Only FILE is required by the parser;
// --community is not, because the id may also come from a variable or the profile, and requiring
// it here would refuse those cases.
void AddUpload(KorhostCommands& c, KorhostChoices& choices) {
  KorhostUploadChoice& upload = choices.upload;
  CLI::App* command = c.upload = c.table.Add(
      "upload", "upload a plain file into a community as a new media item",
      {{"korhost upload bracket.stl --community 1001", "uploads the file as a media item titled bracket.stl"},
       {"korhost upload manual.pdf --community 1001 --title \"Owner's manual\" --dry-run",
        "checks type and size with the server and tells what would be sent, sending nothing"}});
  // The name has no dashes, which makes it a positional in CLI11. The check refuses a missing path
  // or a folder while parsing, before any login; the File kind is separate and serves completion
  // only.
  c.table.Values(command->add_option("FILE", upload.file, "the file to upload")->required()->check(AnExistingFile()),
                 KorhostValues{KorhostValueKind::File, {}});
  command->add_option("--community", upload.community, "community id (default: QOLOER_COMMUNITY_ID, else the profile's)")
      ->type_name("ID");
  command->add_option("--title", upload.title, "title of the item (default: the file's name)")->type_name("TEXT");
  command->add_option("--description", upload.description, "description of the item")->type_name("TEXT");
  command->add_option("--content-type", upload.contentType,
                      "\"media\" (default): the file is the item; any other value: an illustration")
      ->type_name("TYPE");
  command->add_flag("--dry-run", upload.dryRun, "sign in and check type and size, tell what would be sent where, send nothing");
  command->add_flag("--open", upload.open, "open the media page in your browser afterwards (needs a display)");
  command->footer("The file's extension and size are checked against the server's limits before it is sent.\n"
                  "Ctrl-C during the transfer cancels it; the server then creates nothing.");
}

// The parser insists only on the ID and --type, so the usage line reads "korhost edit ID --type
// TYPE [OPTIONS]". Title and description matter all the same: KorhostRunEdit sends whatever their
// fields hold, and an empty one is sent as empty.
void AddEdit(KorhostCommands& c, KorhostChoices& choices) {
  KorhostEditChoice& edit = choices.edit;
  CLI::App* command = c.edit = c.table.Add(
      "edit", "set type, title and description of a media item and publish it",
      {{"korhost edit 10002 --community 1001 --type 3d_model --title \"City bicycle, blue\" --description \"\"",
        "names media 10002, with no description, and publishes it"},
       {"korhost edit 10003 --community 1001 --type document --title \"Manual\" --description \"Assembly notes\"",
        "gives media 10003 a title and a description and publishes it"}});
  command->add_option("ID", edit.mediaId, "media id")->required();
  command->add_option("--community", edit.community, "community id (default: QOLOER_COMMUNITY_ID, else the profile's)")
      ->type_name("ID");
  command->add_option("--type", edit.mediaType, "media type (e.g. 3d_model; korhost types lists them)")
      ->required()
      ->type_name("TYPE");
  command->add_option("--title", edit.title, "new title (--title \"\" empties it)")->type_name("TEXT");
  command->add_option("--description", edit.description, "new description (--description \"\" empties it)")
      ->type_name("TEXT");
  command->add_flag("--open", edit.open, "open the media page in your browser afterwards (needs a display)");
  command->footer("An edit always publishes the item. The server's edit sets the type, the title and the\n"
                  "description together, so all three are given: one left out would be emptied.");
}

// Shared by objects, share and publish, so that the three describe the accepted formats in the
// same words.
constexpr const char* kProductFileHelp =
    "the file to open: a product file (JSON), or a CAD or mesh file (STEP, IGES, B-rep, STL, OBJ, glTF, glb, PLY, "
    "3MF), told by its content";

// Adds the same --tolerance to objects, share and publish, all bound to one field; that is
// possible because a run has exactly one command. The range includes both ends, so 0.001 and 100
// are accepted while 0 is refused during parsing. The default of 0.1 in the text is only described
// here and is set where the field is defined.
void AddTolerance(CLI::App* command, double& tolerance) {
  command
      ->add_option("--tolerance", tolerance,
                   "largest distance in mm between the triangles and the surfaces of a STEP, IGES or B-rep model "
                   "when it is meshed, and the accuracy the share command's simplification is given (default 0.1, "
                   "the host's 3D accuracy; docs/import.md)")
      ->check(CLI::Range(0.001, 100.0))
      ->type_name("MM");
}

void AddObjects(KorhostCommands& c, KorhostChoices& choices) {
  CLI::App* command = c.objects = c.table.Add(
      "objects", "list what a product file holds: names, types, sizes, and what share and publish take",
      {{std::string("korhost objects ") + kSample, "lists the sample's objects and which of them share and publish take"},
       {std::string("korhost objects ") + kSample + " --json", "the same, one JSON object per object"}});
  // The ProductFile kind makes a shell offer file names, and the check accepts any existing file.
  // Whether the content is a format korhost can open is not decided during parsing.
  c.table.Values(command->add_option("PRODUCT_FILE", choices.objectsFile, kProductFileHelp)
                     ->required()
                     ->check(AnExistingFile()),
                 KorhostValues{KorhostValueKind::ProductFile, {}});
  AddTolerance(command, choices.tolerance);
  command->add_flag("--names", choices.objectNames,
                    "only the display names, one per line, without loading the module (scripts, completion)");
  command->footer("SHARE: the module's share command is offered for the object alone; PUBLISH: the classic command\n"
                  "takes it (the same products, no documents). SIZE: triangles of the whole structure, or the\n"
                  "document's stored files. Then the tree of each product: its instances, each with the reference\n"
                  "it places and the triangles below it.");
}

// share and publish open a product file and select in it alike.
void AddFlowOptions(KorhostCommandTable& table, CLI::App* command, KorhostFlowChoice& flow, double& tolerance, bool share) {
  AddTolerance(command, tolerance);
  // `share` changes only the wording of the help further down; names, checks and target fields are
  // the same for both commands. An option added in this function therefore appears in share and in
  // publish.
  table.Values(command->add_option("PRODUCT_FILE", flow.productFile, kProductFileHelp)
                   ->required()
                   ->check(AnExistingFile()),
               KorhostValues{KorhostValueKind::ProductFile, {}});
  // Required means at least one name, and each repetition adds another to the list. The ObjectName
  // kind tells completion to offer the objects of the product file on the same command line.
  // Whether a name exists in that file is not checked while parsing.
  table.Values(command
                   ->add_option("--select", flow.select,
                                share ? "display name (or identifier) of an object to share; repeatable: each is shared "
                                        "in turn, in one process on the one panel and sign-in"
                                      : "display name (or identifier) of an object to select; repeatable")
                   ->required()
                   ->type_name("NAME"),
               KorhostValues{KorhostValueKind::ObjectName, {}});
  // The tie to --publish stands only in the help text here: CLI11 accepts --title and
  // --description without it.
  command->add_option("--title", flow.naming.title, "title of the item (default: the selected object's name); needs --publish")
      ->type_name("TEXT");
  command->add_option("--description", flow.naming.description, "description of the item; needs --publish")
      ->type_name("TEXT");
  command->add_flag("--publish", flow.naming.publish, "after the upload, name the item (--title) and publish it, in one media edit");
  command->add_flag("--dry-run", flow.dryRun, "export, sign in and check type and size, tell what would be sent where, send nothing");
  // The validator must be attached with transform(), because the field takes the rewritten number
  // of seconds. For share the time holds for each --select, for publish for the whole flow, and
  // only the help text tells them apart here.
  command
      ->add_option("--timeout", flow.timeoutSeconds,
                   share ? "how long each share may take: 90, 90s, 2m (default 120 s)"
                         : "how long the whole flow may take: 90, 90s, 2m (default 120 s)")
      ->transform(DurationValidator())
      ->type_name("DURATION");
}

// Share and publish write to the same KorhostFlowChoice, which is unambiguous because only one
// command can be given. Options that only share has, such as --show or --screenshot, keep their
// initial values in a publish run.
void AddShare(KorhostCommands& c, KorhostChoices& choices) {
  KorhostFlowChoice& flow = choices.flow;
  const std::string file = kSample;
  CLI::App* command = c.share = c.table.Add(
      "share", "share the selected model or document through the share page in Chromium",
      {{"korhost share " + file + " --select \"City bicycle\" --community 1001 --content-type 3d_model",
        "shares the assembly headless: korhost makes these choices in the page and clicks Share"},
       {"korhost share " + file + " --select \"City bicycle\" --select \"Owner's manual\" --publish",
        "shares both in turn, each named after its object and published"},
       {"korhost share " + file + " --select \"City bicycle\" --show",
        "opens the share page in a window, where you choose and click"}});
  // Called before share's own options because CLI11 keeps the order of declaration, so the options
  // common to share and publish come first in the help.
  AddFlowOptions(c.table, command, flow, choices.tolerance, true);
  command->add_option("--platform-instance", flow.platformInstance,
                      "the page's platform instance (server) to share to, as the page lists it (default: the first)")
      ->type_name("ADDRESS");
  command->add_option("--community", flow.community,
                      "community id (default: QOLOER_COMMUNITY_ID, else the profile's, else the page's first)")
      ->type_name("ID");
  // Takes one value for all shares or one for each --select, in the same order. The parser does
  // not compare the two counts: three --select with two --content-type get through it.
  command->add_option("--content-type", flow.contentTypes,
                      "content type, e.g. 3d_model (default: the profile's, else the server's type of the file's "
                      "extension); once for all, or once for each --select in turn")
      ->type_name("TYPE");
  command->add_flag("--open", flow.open, "open each media page in your browser afterwards (needs a display)");
  command->add_flag("--show", flow.show,
                    "korhost's own windows: the share page where you choose and click, the sign-in window when the "
                    "server asks, and every notice, which waits for OK");
  // No check for an existing file here, unlike the input files, since this one is yet to be
  // written. The File kind still lets the shell complete the path.
  c.table.Values(command->add_option("--screenshot", flow.screenshot, "PNG of the share page after the server answered")
                     ->type_name("FILE"),
                 KorhostValues{KorhostValueKind::File, {}});
  command->footer("Headless, korhost plays your choices from --platform-instance, --community and --content-type and\n"
                  "clicks Share. The module uploads the item untitled and unpublished; --publish then names it.\n"
                  "Exit status 0 only when every share reached its success notice.");
}

// Adds --community separately from share's because the fallbacks differ: publish has no page whose
// first community could serve as the last resort, and its help text says so.
void AddPublish(KorhostCommands& c, KorhostChoices& choices) {
  const std::string file = kSample;
  CLI::App* command = c.publish = c.table.Add(
      "publish", "publish the selected products with the classic command of the consumer module",
      {{"korhost publish " + file + " --select \"City bicycle\" --community 1001",
        "exports the assembly and uploads it into community 1001"},
       {"korhost publish " + file + " --select \"Front wheel\" --select \"Rear wheel\" --dry-run",
        "exports both and tells what would be sent, sending nothing"}});
  AddFlowOptions(c.table, command, choices.flow, choices.tolerance, false);
  command->add_option("--community", choices.flow.community,
                      "community id (default: QOLOER_COMMUNITY_ID, else the profile's)")
      ->type_name("ID");
}

void AddConfig(KorhostCommands& c, KorhostChoices& choices) {
  c.config = c.table.Add(
      "config", "show the settings in effect and where each comes from",
      {{"korhost config", "the profile in use, the config file, and each setting with its source"},
       {"korhost config --profile work --json", "the same for the profile work, one JSON object per setting"},
       {"korhost config --profiles", "the names of the config file's profiles, one per line"}});
  c.config->add_flag("--profiles", choices.configProfiles, "only the names of the config file's profiles, one per line");
  // The sample is help text only. Nothing here ties its keys to the code that reads the config
  // file, so a new or renamed key has to be changed in both places. The comment after each key
  // names the variable or option that sets the same value, and these must agree with the names
  // used in the option help above.
  c.config->footer(
      "The config file is korhost/config.toml in the config folder ($XDG_CONFIG_HOME, else ~/.config), one\n"
      "TOML section per profile; the keys before any section are the profile default, used when no\n"
      "other is asked for. An option wins over its variable, a variable over the profile, the profile\n"
      "over the default. A profile sets the module's own variables for the run, when they are not set:\n\n"
      "  [work]\n"
      "  server = \"https://community.example/\"    # TQOLOER_URL, --server\n"
      "  cas = \"https://cas.example/\"             # TQOLOER_CAS_URL, --cas\n"
      "  user = \"alice\"                           # KOR_LOGON_USER, --user\n"
      "  community = \"1001\"                       # QOLOER_COMMUNITY_ID, --community\n"
      "  content-type = \"3d_model\"                # share --content-type\n"
      "  simplification = 2                       # PUBLISH_TO_QOLO_COMPRESSION\n"
      "  browser = \"/usr/bin/chromium\"            # KOR_CHROMIUM");
}

void AddCompletion(KorhostCommands& c, KorhostChoices& choices) {
  c.completion = c.table.Add(
      "completion", "print a shell's completion script: commands, options, their values, object names",
      {{"source <(korhost completion bash)", "completes korhost in this bash (put the line in ~/.bashrc to keep it)"},
       {"korhost completion zsh > ~/.zfunc/_korhost", "for zsh, into a folder of $fpath"},
       {"korhost completion fish > ~/.config/fish/completions/korhost.fish", "for fish, where it looks for them"}});
  // The words come from KorhostCompletionShells, so one list feeds the parser's check, the value
  // name in the help and what completion offers. A shell that is not in it is refused while
  // parsing.
  c.table.Values(c.completion->add_option("SHELL", choices.shell, "the shell")->required(),
                 KorhostValues{KorhostValueKind::Choice, KorhostCompletionShells()});
  c.completion->footer("An installed korhost brings the three scripts where bash-completion, zsh and fish find them.");
}

// Only --module and COMMAND are required. The product file and the selection are optional here,
// unlike in share and publish, because a command may need nothing but its header arguments.
void AddRun(KorhostCommands& c, KorhostChoices& choices) {
  KorhostRunChoice& run = choices.run;
  CLI::App* command = c.run = c.table.Add(
      "run", "load a module you built and run one of its commands",
      {{"korhost run --module LUMQoloMediaFlow KORLUMQoloMediaFlowCmd File=report.pdf CommunityID=1001",
        "loads libLUMQoloMediaFlow.so from the module path (KOR_MODULE_PATH=$PWD/build-flow for a module just "
        "built there) and runs its command with the header arguments File and CommunityID"},
       {std::string("korhost run --module MyModule MyCommand --product ") + kSample + " --select \"City bicycle\"",
        "runs a command on a selection of the sample assembly"}});
  command->add_option("--module", run.module, "the module: lib<NAME>.so is loaded from the module path (KOR_MODULE_PATH)")
      ->required()
      ->type_name("NAME");
  // CLI11 fills positionals in the order they are declared, so COMMAND has to stay ahead of
  // ARGUMENT. In "MyCommand File=report.pdf CommunityID=1001" the first word becomes the command
  // and the other two its arguments.
  command->add_option("COMMAND", run.command, "the name the module entered its command's factory under")->required();
  // The NAME=VALUE form is described but not checked here; a word without "=" passes the parser.
  command->add_option("ARGUMENT", run.arguments,
                      "NAME=VALUE: a text argument of the command's header, read by the command with "
                      "KORAfrGetArguments; repeatable");
  c.table.Values(command->add_option("--product", run.productFile, "a product file to open first")
                     ->check(AnExistingFile())
                     ->type_name("PRODUCT_FILE"),
                 KorhostValues{KorhostValueKind::ProductFile, {}});
  c.table.Values(command->add_option("--select", run.select, "display name (or identifier) of an object to select in it; "
                                                             "repeatable")
                     ->type_name("NAME"),
                 KorhostValues{KorhostValueKind::ObjectName, {}});
  // As for share and publish, transform() is needed so that the field receives seconds.
  command->add_option("--timeout", run.timeoutSeconds, "how long the command may take: 90, 90s, 2m (default 120 s)")
      ->transform(DurationValidator())
      ->type_name("DURATION");
  command->footer("The module is loaded only from a file and a folder of yours or root's that no other user can write,\n"
                  "and every folder above it likewise. Its notices are printed and answered OK; KOR_TRACE=all adds\n"
                  "the traces. Exit status 0 when the command ended without an error notice.");
}

void AddHelp(KorhostCommands& c, KorhostChoices& choices) {
  CLI::App* command = c.help = c.table.Add(
      "help", "tell what a command does, or which variables change what korhost does",
      {{"korhost help share", "the options and examples of share (as korhost share --help)"},
       {"korhost help environment", "every environment variable korhost and the module read"},
       {"korhost help --man | man -l -", "the manual page, without installing korhost"}});
  // Takes none, one or two words: nothing, "share", or "environment share". A third word is
  // refused. The Topic kind is not checked by the parser, so an unknown topic has to be handled by
  // the code that answers the command.
  c.table.Values(command->add_option("TOPIC", choices.helpTopic, "a command, or environment [COMMAND]")->expected(0, 2),
                 KorhostValues{KorhostValueKind::Topic, {}});
  command->add_flag("--man", choices.helpManual, "the whole manual page, as roff (man -l - shows it)");
}

}  // namespace

std::string KorhostVersionText() { return std::string("korhost ") + KORHOST_VERSION; }

// The formatter is given the table itself, which cannot be copied, so it reads commands and
// examples added after this point too. For the same reason it must not be used once this object is
// gone.
KorhostCommands::KorhostCommands(KorhostChoices& choices)
    : table(kDescription), formatter(std::make_shared<KorhostHelpFormatter>(table)) {
  CLI::App& root = table.Root();
  // Before the commands: each takes its parent's formatter as it is added.
  root.formatter(formatter);
  // A CLI11 command copies the help flag and the fallthrough setting from its parent when it is
  // created. Both must therefore be set on the root before the Add calls below; set later, they
  // would not reach the commands, and a global option typed after the command would be refused.
  root.set_help_flag("-h,--help", "print this help and exit");
  // Global options may follow the command too: what a command does not know goes to korhost.
  root.fallthrough();
  // Exactly one command: korhost alone is a parse error. The commands that share fields of
  // KorhostChoices depend on this.
  root.require_subcommand(1);
  AddGlobalOptions(table, choices.global);
  // The order of these calls is the order in which Commands() returns the commands, and so the
  // order of whatever is written from the table.
  AddLogin(*this, choices);
  AddLogout(*this, choices);
  AddTypes(*this, choices);
  AddUpload(*this, choices);
  AddEdit(*this, choices);
  AddObjects(*this, choices);
  AddShare(*this, choices);
  AddPublish(*this, choices);
  AddRun(*this, choices);
  AddConfig(*this, choices);
  AddCompletion(*this, choices);
  AddHelp(*this, choices);
}
