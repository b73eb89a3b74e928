#pragma once
#include <string>
#include <string_view>

#include <LUMPublishCommon/platform/KORHttpClient.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

// What the web-service client sends and what it gets back, written on the module's trace channel
// KORLUMQoloTrace when it is switched on (KOR_TRACE=KORLUMQoloTrace): a line per request, one per
// header line it adds, a summary of its body, and the answer's status and the start of its body.
// The session token is never written: the header lines that carry a secret show "***". With the
// channel off nothing is formatted.
bool KORLUMTraceOn();
// "> METHOD address".
void KORLUMTraceRequest(const char* method, const std::string& address);
// ">   Name: value", the value masked for "X_QOLO", "X-QOLO", "Cookie" and "Authorization".
void KORLUMTraceHeaderLine(std::string_view line);
// ">   body: TEXT".
void KORLUMTraceBody(std::string_view summary);
// "< STATUS, N bytes: START OF BODY" of the last response; `body` may be empty.
void KORLUMTraceAnswer(KORHttpClient& client, std::string_view body);
// "< STATUS" of the last response, whose body is not kept.
void KORLUMTraceStatus(KORHttpClient& client);
// "<   Name: value" of a header of the answer (masked as the request's), or "<   no Name header".
void KORLUMTraceAnswerHeader(const char* name, bool present, std::string_view value);
// "< no answer from ADDRESS".
void KORLUMTraceNoAnswer(const std::string& address);
// A line of its own, for what the client decides ("  no CAS session: showing the sign-in panel").
void KORLUMTraceNote(const std::string& text);

// The line as traced: the name kept, a secret value replaced by "***", the line end dropped.
std::string KORLUMMaskedHeaderLine(std::string_view line);
