#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "host/app/output/KorhostExplain.h"
#include "host/app/output/KorhostJournal.h"
#include "host/app/output/KorhostResults.h"

// The single web-service calls, for people who script against a community. korhost is here a
// consumer of the module's exported client, as any other module would be; the share and publish
// flows instead reach the module through the object dictionary.
//
// Each call prints its result on `results`, explains a failure on stderr and answers the exit
// status: 0 done, 1 failed, 130 cancelled.

struct KorhostUploadChoice {
  std::string file;
  std::string community;
  std::string title;        // empty: the file's name
  std::string description;
  std::string contentType = "media";  // "media": the file is the item; anything else: an illustration
  bool dryRun = false;                // everything up to the upload, which is not sent
  bool open = false;                  // the media page in the person's browser afterwards
};

struct KorhostEditChoice {
  std::string mediaId;
  std::string community;
  std::string mediaType;
  std::string title;
  std::string description;
  bool open = false;  // the media page in the person's browser afterwards
};

class KorhostSignIn;

// Signs in anew (a kept sign-in is not taken) and keeps the session for the later runs.
int KorhostRunLogin(KorhostJournal& journal, const KorhostServers& servers, KorhostSignIn& signIn,
                    const KorhostResults& results);
// Every accepted type with its extensions and size limit, or only the named extensions.
int KorhostRunTypes(KorhostJournal& journal, const KorhostServers& servers, const std::vector<std::string>& extensions,
                    const KorhostResults& results);
int KorhostRunUpload(KorhostJournal& journal, const KorhostServers& servers, const KorhostUploadChoice& choice,
                     const KorhostResults& results);
int KorhostRunEdit(KorhostJournal& journal, const KorhostServers& servers, const KorhostEditChoice& choice,
                   const KorhostResults& results);

// The failure sentence on stderr, as every korhost command writes it.
void KorhostFail(const std::string& sentence);
// The latest sentence KorhostFail wrote (the --json failure result repeats it).
const std::string& KorhostLastFailure();

// Seconds, rounded to milliseconds, for the results' phase times.
double KorhostSeconds(std::chrono::steady_clock::duration span);
double KorhostSecondsSince(std::chrono::steady_clock::time_point start);
