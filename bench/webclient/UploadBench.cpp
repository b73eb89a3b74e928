// Upload of large files: AddMediaSync (in a child process that only uploads) against curl -F with
// the same fields, both timed as whole processes (spawn to exit) in the same run, first against
// the devserver and then, when given, against an nginx that reads the whole body and answers a
// fixed upload answer. curl is handed a session ready made, so the client's login is timed apart
// and left out of its time; the side that goes first changes every round, so neither always
// meets a server warmed by the other; a first upload of each size, counted for no side, lets the
// server take its first body of that size before the rounds. After each upload the server must
// have read it whole: the devserver's stored item is compared with the file, nginx's access log
// gives the request's bytes. Prints, last, the wall-time ratios with the spread of the rounds, the
// part of the client's time spent before its first byte could go (the body built in memory), the
// client's peak memory above its idle size relative to the file size, both processes' whole peak
// memory, the bytes each sent, and the load average. Files live in /dev/shm when there is one, so
// no disk counts.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "devserver/RandomToken.h"

namespace {

constexpr const char* kCommunity = "1001";
constexpr const char* kAddMediaPath = "api/media/addmedia/include_documents/true";

constexpr const char* kEnvironment =
    "Environment: none read; the child bench_webclient_upload_once is given TQOLOER_URL,\n"
    "TQOLOER_CAS_URL, KOR_LOGON_USER, KOR_LOGON_PASSWORD (devserver) or LUM_BENCH_CAS_SESSION\n"
    "(nginx). bench/webclient/run-upload-bench.sh starts the nginx.";

// The 1-minute load average, for the figures' context; -1 when unreadable.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = -1;
  in >> load;
  return in ? load : -1;
}

// The value below which the share `q` of the values lies (0.5: the median).
double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

bool WriteFile(const std::string& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(42);
  std::vector<std::uint64_t> block(1 << 17);
  for (std::size_t written = 0; written < bytes;) {
    for (auto& word : block) word = random();
    const std::size_t n = std::min(bytes - written, block.size() * sizeof(std::uint64_t));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    written += n;
  }
  return static_cast<bool>(out);
}

bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream left(a, std::ios::binary);
  std::ifstream right(b, std::ios::binary);
  std::vector<char> x(1 << 20), y(1 << 20);
  while (left && right) {
    left.read(x.data(), static_cast<std::streamsize>(x.size()));
    right.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (left.gcount() != right.gcount() || !std::equal(x.begin(), x.begin() + left.gcount(), y.begin())) return false;
  }
  return left.eof() && right.eof();
}

std::filesystem::path ScratchRoot() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// nginx's access log ("$request_method $uri $status $request_length" per line): the upload
// requests it finished since the last look.
class UploadLog {
 public:
  explicit UploadLog(std::string path) : _Path(std::move(path)) {}
  // The request bytes of the one upload finished since the last call, once nginx read it whole
  // (status 200, at least `fileBytes` read); 0 when that is not so. nginx writes its line after
  // the answer has gone, so the line is waited for a little.
  std::uint64_t NextUpload(std::uint64_t fileBytes) {
    std::vector<std::pair<int, std::uint64_t>> uploads;
    for (int tries = 0; tries < 200 && uploads.empty(); ++tries) {
      if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      uploads = ReadNew();
    }
    if (uploads.size() != 1 || uploads[0].first != 200 || uploads[0].second < fileBytes) {
      std::fprintf(stderr, "nginx: %zu upload(s) logged since the last one, the first with status %d and %llu bytes; "
                   "wanted one of status 200 with at least the file's %llu bytes\n",
                   uploads.size(), uploads.empty() ? 0 : uploads[0].first,
                   static_cast<unsigned long long>(uploads.empty() ? 0 : uploads[0].second),
                   static_cast<unsigned long long>(fileBytes));
      return 0;
    }
    return uploads[0].second;
  }

 private:
  std::vector<std::pair<int, std::uint64_t>> ReadNew() {
    std::ifstream in(_Path);
    std::string line;
    std::vector<std::pair<int, std::uint64_t>> found;
    for (std::size_t n = 0; std::getline(in, line); ++n) {
      if (n < _Lines) continue;
      _Lines = n + 1;
      std::istringstream fields(line);
      std::string method, uri;
      int status = 0;
      std::uint64_t bytes = 0;
      if (fields >> method >> uri >> status >> bytes && method == "POST") found.emplace_back(status, bytes);
    }
    return found;
  }
  std::string _Path;
  std::size_t _Lines = 0;  // lines already looked at
};

// What one server gets: where to send, how curl authenticates, the child's environment, and
// what to check and clean after each upload.
struct Target {
  std::string name;
  std::string community;  // address ending with "/"
  std::vector<std::string> curlAuth;
  std::vector<std::pair<std::string, std::string>> environment;  // an empty value unsets
  // false: what arrived is wrong; sets the request's bytes when the server tells them.
  std::function<bool(std::uint64_t& requestBytes)> afterUpload = [](std::uint64_t&) { return true; };
};

struct Result {
  std::string server;
  std::size_t mib = 0;
  double client = 0, body = 0, curl = 0, aboveIdle = 0;  // seconds (medians); times the file size
  double ratioMin = 0, ratioQ1 = 0, ratioQ3 = 0, ratioMax = 0;  // spread of the rounds' own ratios
  double clientPeakMiB = 0, curlPeakMiB = 0;                    // whole processes, largest round
  std::uint64_t clientBytes = 0, curlBytes = 0;                 // request bytes, when the server told
};

std::vector<std::string> CurlCommand(const Target& target, const std::string& headers, const std::string& file) {
  std::vector<std::string> curl = {"/usr/bin/curl", "--silent", "--show-error", "--fail", "--output", "/dev/null"};
  curl.insert(curl.end(), target.curlAuth.begin(), target.curlAuth.end());
  curl.insert(curl.end(), {"--header", "@" + headers, "-F", "userFile=@" + file});
  for (const char* field : {"community_id=1001", "category_id=0", "published=0", "id_media_panel=1", "title=",
                            "description=", "download_original_file=1", "is_illustration=true"})
    curl.insert(curl.end(), {"-F", field});
  curl.push_back(target.community + kAddMediaPath);
  return curl;
}

// Rounds of both sides on one file, the first side alternating; false when an upload failed.
bool Measure(const Target& target, const std::string& file, std::size_t mib, const std::string& headers, int rounds,
             Result& result) {
  for (const auto& [name, value] : target.environment) {
    if (value.empty())
      ::unsetenv(name.c_str());
    else
      ::setenv(name.c_str(), value.c_str(), 1);
  }
  const std::string child = ProgramDirectory() + "/bench_webclient_upload_once";
  const std::vector<std::string> curl = CurlCommand(target, headers, file);
  std::vector<double> clientSeconds, bodySeconds, curlSeconds;
  double worstAboveIdle = 0, clientPeak = 0, curlPeak = 0;
  std::uint64_t clientBytes = 0, curlBytes = 0;
  const auto runClient = [&](int round) {
    std::string output;
    double wall = 0, inside = 0, login = 0, body = 0;
    long idle = 0, peak = 0, whole = 0;
    int hr = 0, id = 0;
    if (RunProgram({child, file, kCommunity}, &output, &wall, &whole) != 0 ||
        std::sscanf(output.c_str(),
                    "seconds=%lf idle_kib=%ld peak_kib=%ld hr=%d media_id=%d login_seconds=%lf body_seconds=%lf",
                    &inside, &idle, &peak, &hr, &id, &login, &body) != 7) {
      std::fprintf(stderr, "%s: client upload failed: %s\n", target.name.c_str(), output.c_str());
      return false;
    }
    if (!target.afterUpload(clientBytes)) return false;
    // curl gets its session ready made: the client's login is not part of the comparison.
    clientSeconds.push_back(wall - login);
    bodySeconds.push_back(body);
    worstAboveIdle = std::max(worstAboveIdle, static_cast<double>(peak - idle) / static_cast<double>(mib << 10));
    clientPeak = std::max(clientPeak, whole / 1024.0);
    std::printf("%s %zu MiB round %d: client %.3f s without its login of %.3f s (AddMediaSync %.3f s, its body "
                "ready after %.3f s), %.1f MiB above idle %.1f MiB, peak %.1f MiB\n",
                target.name.c_str(), mib, round + 1, wall - login, login, inside, body, (peak - idle) / 1024.0,
                idle / 1024.0, whole / 1024.0);
    return true;
  };
  const auto runCurl = [&](int round) {
    std::string output;
    double wall = 0;
    long whole = 0;
    if (RunProgram(curl, &output, &wall, &whole) != 0) {
      std::fprintf(stderr, "%s: curl upload failed\n", target.name.c_str());
      return false;
    }
    if (!target.afterUpload(curlBytes)) return false;
    curlSeconds.push_back(wall);
    curlPeak = std::max(curlPeak, whole / 1024.0);
    std::printf("%s %zu MiB round %d: curl   %.3f s, peak %.1f MiB\n", target.name.c_str(), mib, round + 1, wall,
                whole / 1024.0);
    return true;
  };
  // A first upload that counts for no side: the server's first body of this size lands in
  // memory it never used, which costs it far more than any later one.
  std::uint64_t warmUpBytes = 0;
  if (std::string ignored; RunProgram(curl, &ignored, nullptr) != 0 || !target.afterUpload(warmUpBytes)) {
    std::fprintf(stderr, "%s: the warm-up upload failed\n", target.name.c_str());
    return false;
  }
  for (int round = 0; round < rounds; ++round) {
    const bool clientFirst = round % 2 == 0;
    if (!(clientFirst ? runClient(round) && runCurl(round) : runCurl(round) && runClient(round))) return false;
    std::fflush(stdout);
  }
  std::vector<double> ratios;
  for (std::size_t i = 0; i < clientSeconds.size(); ++i) ratios.push_back(clientSeconds[i] / curlSeconds[i]);
  result = {target.name,
            mib,
            Quantile(clientSeconds, 0.5),
            Quantile(bodySeconds, 0.5),
            Quantile(curlSeconds, 0.5),
            worstAboveIdle,
            Quantile(ratios, 0),
            Quantile(ratios, 0.25),
            Quantile(ratios, 0.75),
            Quantile(ratios, 1),
            clientPeak,
            curlPeak,
            clientBytes,
            curlBytes};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Large uploads: the web-service client against curl -F, whole processes, same run."};
  app.footer(kEnvironment);
  std::vector<std::size_t> sizes = {256, 1024};
  int rounds = 8;  // even, so that each side goes first as often
  std::string nginx, nginxLog;
  app.add_option("MiB", sizes, "file sizes in MiB")->capture_default_str();
  app.add_option("--rounds", rounds, "uploads of each size by each side; medians are compared")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--nginx", nginx, "address of an nginx playing the community (http://127.0.0.1:PORT/)");
  app.add_option("--nginx-log", nginxLog,
                 "its access log, lines \"$request_method $uri $status $request_length\": each upload is checked "
                 "to have been read whole");
  bool nginxOnly = false;
  app.add_flag("--nginx-only", nginxOnly, "skip the devserver run (needs --nginx)");
  CLI11_PARSE(app, argc, argv);
  if (nginxOnly && nginx.empty()) {
    std::fprintf(stderr, "--nginx-only needs --nginx\n");
    return 2;
  }
  if (!nginx.empty() && nginx.back() != '/') nginx += '/';

  const std::filesystem::path dir = ScratchRoot() / ("lum-upload-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct RemoveDir {
    std::filesystem::path path;
    ~RemoveDir() { std::filesystem::remove_all(path); }
  } removeDir{dir};

  BenchServer bench((dir / "devserver").string());
  if (!bench.LogOn()) {
    std::fprintf(stderr, "logon through the CAS form failed\n");
    return 1;
  }
  const std::string jar = bench.WriteCookieJar();
  const std::string token = bench.server().tokenOfUser(BenchServer::kUser);
  // curl reads the token from a file, so that it never appears on a command line.
  const std::string headers = (dir / "headers").string();
  {
    std::ofstream h(headers);
    // "Expect:" with no value: curl sends the body at once, as the client does, instead of
    // waiting for a "100 Continue" first.
    h << "X_QOLO: " << token << "\nCache-control: no-cache\nAccept: application/json;charset=UTF-8\nExpect:\n";
  }
  std::filesystem::permissions(headers, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  std::vector<Target> targets;
  Target devserver{"devserver", bench.community(), {"--cookie", jar},
                   {{"TQOLOER_URL", bench.community()}, {"TQOLOER_CAS_URL", bench.server().casUrl()},
                    {"LUM_BENCH_CAS_SESSION", ""}}};
  const std::string file = (dir / "model.kvmd").string();
  std::size_t checked = 0;  // media items already compared and removed
  devserver.afterUpload = [&bench, &file, &checked](std::uint64_t&) {
    // The new item must hold the sent file, byte for byte; then it goes, so that rounds do not
    // fill the memory file system.
    const auto items = bench.server().media();
    bool same = items.size() == checked + 1;
    for (; checked < items.size(); ++checked) {
      same = same && SameBytes(items[checked].storedPath, file);
      std::filesystem::remove(items[checked].storedPath);
    }
    if (!same) std::fprintf(stderr, "devserver: the stored item is not the uploaded file\n");
    return same;
  };
  if (!nginxOnly) targets.push_back(devserver);
  if (!nginx.empty()) {
    const std::string session = devserver::randomToken("TGT-bench-");
    Target target{"nginx", nginx, {}, {{"TQOLOER_URL", nginx}, {"TQOLOER_CAS_URL", nginx},
                                         {"LUM_BENCH_CAS_SESSION", session}}};
    if (!nginxLog.empty()) {
      target.afterUpload = [log = std::make_shared<UploadLog>(nginxLog), &file](std::uint64_t& requestBytes) {
        requestBytes = log->NextUpload(std::filesystem::file_size(file));
        return requestBytes > 0;
      };
    }
    targets.push_back(target);
  }

  std::vector<Result> results;
  const double loadBefore = LoadAverage();
  for (const std::size_t mib : sizes) {
    if (!WriteFile(file, mib << 20)) {
      std::fprintf(stderr, "cannot write the test file\n");
      return 1;
    }
    for (const Target& target : targets) {
      Result result;
      if (!Measure(target, file, mib, headers, rounds, result)) return 1;
      results.push_back(result);
    }
    std::filesystem::remove(file);
  }

  const double loadAfter = LoadAverage();

  std::printf("\n%-10s %5s %9s %7s %9s %6s %23s %10s %10s %10s\n", "server", "MiB", "client s", "body s", "curl -F s",
              "ratio", "rounds min q1..q3 max", "above idle", "client MiB", "curl MiB");
  for (const Result& r : results)
    std::printf("%-10s %5zu %9.3f %7.3f %9.3f %6.3f %5.2f %5.2f..%-5.2f %5.2f %9.3fx %10.1f %10.1f\n", r.server.c_str(),
                r.mib, r.client, r.body, r.curl, r.client / r.curl, r.ratioMin, r.ratioQ1, r.ratioQ3, r.ratioMax,
                r.aboveIdle, r.clientPeakMiB, r.curlPeakMiB);
  for (const Result& r : results)
    std::printf("%s %zu MiB: the client without its body build %.3f s, %.3f x curl\n", r.server.c_str(), r.mib,
                r.client - r.body, (r.client - r.body) / r.curl);
  for (const Result& r : results)
    if (r.clientBytes > 0)
      std::printf("%s %zu MiB: every upload read whole; request bytes client %llu, curl %llu\n", r.server.c_str(),
                  r.mib, static_cast<unsigned long long>(r.clientBytes), static_cast<unsigned long long>(r.curlBytes));
  std::printf("(ratio: of the medians of %d rounds, the first side alternating; the client's time leaves out its\n"
              " login, which curl is spared; body s: the part of the client's time before its first byte could go\n"
              " (the body laid out; the file is read into it while the bytes before are sent); min q1..q3 max:\n"
              " spread of each round's client/curl; above idle: the client's peak over its size before the upload, as a multiple\n"
              " of the file; client and curl MiB: each whole process's peak resident memory; targets against nginx:\n"
              " ratio <= 1.15, above idle <= 1.0x)\n",
              rounds);
  std::printf("load average (1 min): %.2f at the start, %.2f at the end, on %u processors\n", loadBefore, loadAfter,
              std::thread::hardware_concurrency());
  return 0;
}
