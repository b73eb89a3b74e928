#pragma once
#include <cstdint>

#include "KORHttpBodyFiller.h"
#include "KORPlatformExport.h"

/// @file
/// The host's synchronous HTTP client.

/// @brief The host's synchronous HTTP client.
///
/// All clients of the process share one cookie store with the logon panel and KORSysGetCookie.
/// Redirects are followed, only http and https are spoken, TLS peers are always verified, and a
/// silent or trickling server times out (the host settings `KOR_HTTP_CONNECT_TIMEOUT`,
/// `KOR_HTTP_LOW_SPEED_LIMIT`, `KOR_HTTP_LOW_SPEED_TIME`, `KOR_HTTP_TIMEOUT`). The header lines added
/// and a request body go only to the origin of the address asked: a redirect that would take them
/// to another origin, or any redirect from https to http, fails the request, and only an answer
/// from that origin counts. A request with a body is sent at most once.
///
/// `int` results are 0 on success and non-zero on failure. Buffers handed out (bodies, header
/// values) are raw storage from `operator new`; the caller frees them with `operator delete`. A
/// client is used on one thread, the interactive thread; a transfer blocks it while the host's
/// loop turns for the host's own work (its progress, which can cancel it).
class ExportedByKORPlatform KORHttpClient {
 public:
  /// GetResponseHeaders query: the status code as text, such as "200".
  static constexpr unsigned long QueryStatusCode = 19;
  /// GetResponseHeaders query: the status line's text, such as "OK".
  static constexpr unsigned long QueryStatusText = 20;
  /// GetResponseHeaders query: the header of the given name.
  static constexpr unsigned long QueryCustom = 0xFFFF;
  /// OpenRequest flag the module passes; accepted and otherwise without effect here.
  static constexpr unsigned long FlagKeepConnection = 0x400000;
  /// AddRequestHeaders flag the module passes; accepted and otherwise without effect here.
  static constexpr unsigned long FlagCoalesceWithComma = 0x40000000;

  /// @brief A client; nothing is sent yet.
  /// @param agent the User-Agent to send, or null for the host's.
  /// @param reserved1 1, as modules pass it.
  /// @param reserved2 1, as modules pass it.
  KORHttpClient(const char* agent, short reserved1, short reserved2);
  /// @brief Ends the client; buffers it handed out stay the caller's.
  ~KORHttpClient();
  KORHttpClient(const KORHttpClient&) = delete;
  KORHttpClient& operator=(const KORHttpClient&) = delete;

  /// @brief A GET of an absolute address with the header lines added so far; blocks until the answer
  ///   came or the transfer failed.
  /// @param address the absolute http or https address.
  /// @param reserved 1, as modules pass it.
  /// @param[out] body the response body with a zero byte after it (null when empty), for the caller
  ///   to free; with `body` null the body is not kept at all (a check that needs only the status and
  ///   headers).
  /// @param[out] length the body's size, or null.
  /// @param[out] extra 0, or null.
  /// @return 0 when an answer came, whatever its status (read it with GetResponseHeaders); non-zero
  ///   when none came (no connection, a timeout, a refused redirect, a cancel) or the body is 2 GiB
  ///   or more.
  int Get(const char* address, int reserved, char** body, int* length, int* extra);

  /// @brief Prepares a request; SendRequest then sends it with the header lines added in between.
  /// @param method "POST", "GET", ...
  /// @param address the absolute http or https address.
  /// @param flags FlagKeepConnection, as modules pass it.
  /// @param acceptTypes null.
  /// @return 0; non-zero for an empty method or address.
  int OpenRequest(const char* method, const char* address, unsigned long flags, const char** acceptTypes);
  /// @brief Adds a header line. Lines go out in the order added.
  /// @param line "Name: value" ending with its own CR LF (several lines may come in one text).
  /// @param flags FlagCoalesceWithComma, as modules pass it.
  /// @return 0; non-zero for a null or malformed line.
  int AddRequestHeaders(const char* line, unsigned long flags);
  /// @brief Sends the opened request; blocks until the answer came or the transfer failed.
  /// @param body the request body, sent as exactly these bytes; kept by the caller. May be null
  ///   with a length of 0.
  /// @param length the body's byte count.
  /// @return 0 when an answer came, whatever its status; non-zero when no request was opened or no
  ///   answer came (including a cancel through the host's transfer progress).
  int SendRequest(char* body, std::uint64_t length);
  /// @brief Sends the opened request with a body whose bytes [fillFrom, fillFrom + fillCount) are
  ///   written by `filler` while the request goes out; the bytes before and after them are in place
  ///   when it is called. Blocks until the answer came or the transfer failed.
  /// @param body the request body; kept by the caller.
  /// @param length the body's byte count.
  /// @param fillFrom the first byte the filler writes.
  /// @param fillCount how many it writes.
  /// @param filler writes them, in order, each block before it is sent.
  /// @return 0 when an answer came, whatever its status; non-zero as the other form, and when the
  ///   filler fails: its transfer then ended before the bytes after the filled part went out.
  int SendRequest(char* body, std::uint64_t length, std::uint64_t fillFrom, std::uint64_t fillCount,
                  KORHttpBodyFiller& filler);
  /// @brief Information on the last response.
  /// @param[out] value the text asked for, zero-terminated, for the caller to free; null on failure.
  /// @param[out] length its size without the zero, or null.
  /// @param[out] index 0, or null.
  /// @param query QueryStatusCode, QueryStatusText, or QueryCustom with the header's name.
  /// @param name the header's name for QueryCustom (compared without letter case); else ignored.
  /// @return 0; non-zero when no answer came, the header is missing, or the query is unknown.
  int GetResponseHeaders(char** value, std::uint64_t* length, std::uint64_t* index, unsigned long query,
                         const char* name);
  /// @brief The body of the last response, handed over once without a copy.
  /// @param[out] size its byte count, or null.
  /// @param[out] buffer the body with a zero byte after it, for the caller to free.
  /// @return 0; non-zero when no answer came.
  int Download(std::uint64_t* size, char** buffer);
  /// @brief Forgets the opened request and its header lines.
  /// @return 0.
  int CloseRequest();

 private:
  struct Impl;
  Impl* _Impl;
};
