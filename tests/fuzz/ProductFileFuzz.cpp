// The host's product-file loader on any text (a person opens these files): it loads or refuses,
// text that is no JSON is refused as such, a refusal says why and leaves the session closed,
// and no counted object outlives the input, whether the file loaded (then closed) or not.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "host/plm/KORPLMSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t liveBefore = KORLiveObjects::Count();

  // Relative vault folders are found next to the sample product, so its stored files exist.
  std::string message;
  const HRESULT opened = KORPLMSession::OpenText(text, LUM_FUZZ_PRODUCTS_DIR, message);
  if (!nlohmann::json::accept(text)) FuzzCheck(opened == E_INVALIDARG, "text that is no JSON was not refused as such");

  if (opened == S_OK) {
    FuzzCheck(KORPLMSession::IsOpen(), "a loaded file left the session closed");
    // Walk what was loaded, as a person selecting by name would.
    for (const std::string& id : KORPLMSession::Identifiers()) {
      FuzzCheck(KORPLMSession::Find(id) != nullptr, "a listed identifier finds no object");
      KORPLMSession::TriangleCount(id);
    }
    KORPLMSession::Close();
  } else {
    FuzzCheck(opened < 0, "the loader answered neither success nor failure");
    FuzzCheck(!KORPLMSession::IsOpen(), "a refused file left a session open");
    FuzzCheck(!message.empty(), "a refused file has no message");
  }
  FuzzCheck(KORLiveObjects::Count() == liveBefore, "counted objects outlived the input");
  return 0;
}
