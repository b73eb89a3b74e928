#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORListPtrKORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

class KORBaseUnknown;
class KORCSO;
class KORIPLMComponent;

// The settings of the publish feature (environment variables of the process) and the filtering
// of the current selection into publishable product components. Static services only.
class ExportedByLUMPublishCommon KORLUMPublishServices {
 public:
  KORLUMPublishServices();
  KORLUMPublishServices(const KORLUMPublishServices& other);
  KORLUMPublishServices& operator=(const KORLUMPublishServices& other);
  virtual ~KORLUMPublishServices();

  // Community server address: "TQOLOER_FORCED_URL" when not empty, else "TQOLOER_URL".
  static KORUnicodeString GetQoLoURL();
  // 1: the share web panel is the publish interface; 0: the classic command. Read once.
  static int IsPublishNewUI();
  // Whether documents may be published besides product models (same answer as IsPublishNewUI).
  static int IsDocumentAllowed();
  // Whether any publish command may be offered: provider support, the "EXPORT" right and both
  // server addresses.
  static bool IsPublishCommandSupported();
  // Simplification mode 0 to 3 (default 2). Read once.
  static int GetSimplifiedMode();

  // Appends the publishable components of the selection set to `components`, each with a
  // reference of its own. E_FAIL for a null selection set, S_OK otherwise.
  static HRESULT GetSupportedComponentsInCSO(KORCSO* selection, KORListPtrKORIPLMComponent& components);

 private:
  static KORUnicodeString GetForcedQoLoURL();
  static bool IsPublishCommandForced();
  // The product reference a selected object stands for (S_OK), or the object itself as a
  // component (S_FALSE); one reference for the caller.
  static HRESULT GetReference(KORBaseUnknown* object, KORIPLMComponent*& component);

  static int _NewUI;           // -1 until read
  static int _SimplifiedMode;  // 99 until read
};
