#pragma once
#include <memory>
#include <string>

#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORUuid.h"

/// @file
/// What an asynchronous-task notice tells.

class KORSysMultiBuffer;
class KORSysTSUnicodeString;

/// @brief What a notice tells its receiver.
class ExportedByKORPlatform KORAsyncTaskContext {
 public:
  /// Nonzero for a GET's notice; 0 for a notice that carries nothing for the receiver (the logical
  /// task's own).
  unsigned char _Flag = 0;  // notices with 0 carry nothing for the receiver
  /// The task the notice is about.
  KORUuid _TaskId;
  /// 0 when the GET brought an answer (any HTTP status); otherwise it failed.
  int _Status = -1;         // 0 when the GET brought an answer (any HTTP status)

  /// @brief The answer of an HTTP task.
  /// @param[out] headers its header block.
  /// @param[out] statusLine its status line, such as "HTTP/1.1 200 OK".
  /// @param[out] body a new body buffer the caller deletes; null when there is no body.
  /// @retval S_OK written.
  /// @retval E_FAIL the GET brought no answer (`_Status` is not 0).
  /// @retval E_OUTOFMEMORY no memory for the body buffer.
  HRESULT GetHTTPFullAnswer(KORSysTSUnicodeString& headers, KORSysTSUnicodeString& statusLine,
                            KORSysMultiBuffer*& body) const;

  /// Set by the services: the answer's header block.
  std::shared_ptr<const std::string> _Headers;
  /// Set by the services: the status line.
  std::shared_ptr<const std::string> _StatusLine;
  /// Set by the services: the body.
  std::shared_ptr<const std::string> _Body;
};
