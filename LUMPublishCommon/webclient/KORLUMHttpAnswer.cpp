#include "KORLUMHttpAnswer.h"

KORLUMHeaderAnswer KORLUMQueryResponse(KORHttpClient& client, unsigned long query, const char* name) {
  KORLUMHeaderAnswer answer;
  char* raw = nullptr;
  std::uint64_t length = 0;
  std::uint64_t index = 0;
  answer.Queried = client.GetResponseHeaders(&raw, &length, &index, query, name) == 0;
  KORLUMHttpBuffer value(raw);
  if (answer.Queried && value) {
    answer.HasValue = true;
    answer.Value.assign(value.get(), static_cast<std::size_t>(length));
  }
  return answer;
}

bool KORLUMGetAndDropBody(KORHttpClient& client, const std::string& address) {
  char* raw = nullptr;
  int length = 0;
  int extra = 0;
  const bool ok = client.Get(address.c_str(), 1, &raw, &length, &extra) == 0;
  KORLUMHttpBuffer body(raw);
  return ok;
}
