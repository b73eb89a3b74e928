#pragma once
#include <memory>
#include <string>

#include "KORPlatformExport.h"
#include "KORResult.h"
#include "KORUuid.h"

class KORSysMultiBuffer;
class KORSysTSUnicodeString;

// What a notice tells its receiver.
class ExportedByKORPlatform KORAsyncTaskContext {
 public:
  unsigned char _Flag = 0;  // notices with 0 carry nothing for the receiver
  KORUuid _TaskId;
  int _Status = -1;         // 0 when the GET brought an answer (any HTTP status)

  // The answer of an HTTP task: its header block, its status line and a new body buffer that
  // the caller deletes (null when there is no body).
  HRESULT GetHTTPFullAnswer(KORSysTSUnicodeString& headers, KORSysTSUnicodeString& statusLine,
                            KORSysMultiBuffer*& body) const;

  // Set by the services.
  std::shared_ptr<const std::string> _Headers;
  std::shared_ptr<const std::string> _StatusLine;
  std::shared_ptr<const std::string> _Body;
};
