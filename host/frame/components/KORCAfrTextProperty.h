#pragma once
#include <string>

#include <LUMPublishCommon/platform/KORICAfrProperty.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

class KORCAfrFrameComponent;

// A text property of a frame component. It keeps the text, not the box, so a value set once
// holds no object alive.
class KORCAfrTextProperty : public KORICAfrProperty {
 public:
  KORCAfrTextProperty(KORCAfrFrameComponent* owner, std::string name, KORUnicodeString value = {});

  HRESULT QueryInterface(const IID& iid, void** out) override;
  // The object model's counting, told to the journal when a test asks.
  unsigned long Release() override;
  KORString GetPropertyName() override;
  HRESULT SetPropertyValue(const KORBaseUnknown_var& value, unsigned char notify) override;
  HRESULT GetPropertyValue(KORBaseUnknown_var& value) override;

  const KORUnicodeString& Text() const { return _Value; }
  // The owner goes before a caller that still holds the property.
  void ForgetOwner() { _Owner = nullptr; }
  // The owner's path, or "(no owner)" once it has gone.
  std::string OwnerPath() const;

 private:
  KORCAfrFrameComponent* _Owner;
  std::string _Name;
  KORUnicodeString _Value;
};
