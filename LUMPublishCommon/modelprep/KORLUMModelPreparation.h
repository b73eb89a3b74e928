#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORListPtrKORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORResult.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

class KORIDstAbstractionGenerator;
class KORIDstAdvSimplificationServices;
class KORIDstSimplificationServices;
class KORIPLMComponent;

/// @file
/// The model preparation a publish command holds (not part of the module's interface).

/// @cond internal
// Installed only because KORLUMPublishCmd holds one by value: its functions are not exported
// from the module and cannot be called from another one.

// Which publish command prepares: the share command and the classic command differ in their
// generator settings, their ratio step and their handling of distiller references.
enum class KORLUMPreparationVariant { Share, Classic };

// The model preparation a publish command owns: set-up of the simplification services,
// simplification of a component into a temporary distiller reference, and export of a
// component to a temporary product-structure file. Distiller references saved on the way are
// deleted from the product data when the object goes.
class ExportedByLUMPublishCommon KORLUMModelPreparation {
 public:
  explicit KORLUMModelPreparation(KORLUMPreparationVariant variant);
  ~KORLUMModelPreparation();
  KORLUMModelPreparation(const KORLUMModelPreparation&) = delete;
  KORLUMModelPreparation& operator=(const KORLUMModelPreparation&) = delete;

  // Releases the simplification services, then deletes the temporary objects from the product
  // data and releases them. The owner calls it where its own ending puts these steps; the
  // destructor does it for whatever is left.
  void ReleaseServicesAndTemporaryObjects();

  // Whether the connected provider allows simplification: "PLM1", or "TST" while
  // "ODT_DONT_OPEN_URL" is set.
  static bool IsSimplificationProvider();
  // Creates the three services in order, each only after the one before it, and makes the
  // variant's generator settings. The caller has checked the provider (and its own condition).
  // Services of an earlier set-up are released first.
  void SetUpSimplification();
  // The simplification and the advanced services exist and the simplification can run now
  // (`data` goes to IsAvailable).
  bool IsSimplificationAvailable(void* data) const;

  // The component to export for `component`: its simplified distiller reference when the
  // simplification runs, otherwise the component itself. Answers it with one reference for the
  // caller (null only for a null component).
  KORIPLMComponent* SimplifyComponent(KORIPLMComponent* component);
  // Writes the component to "Product.kvmd" in the "KORTemp" directory (an older file of that
  // name is replaced; one that cannot be deleted leads to "Product<pid>_<position>.kvmd").
  // S_OK and the full path, or E_FAIL.
  HRESULT ExportComponent(KORIPLMComponent* component, int position, KORUnicodeString& path);

  KORLUMPreparationVariant Variant() const { return _Variant; }
  KORIDstSimplificationServices* SimplificationServices() const { return _SimplificationServices; }
  KORIDstAdvSimplificationServices* AdvSimplificationServices() const { return _AdvSimplificationServices; }
  KORIDstAbstractionGenerator* AbstractionGenerator() const { return _AbstractionGenerator; }
  const KORListPtrKORIPLMComponent& TemporaryObjects() const { return _TemporaryObjects; }

 private:
  // The ratio of the ratio step, or a negative value when the step is skipped.
  double RatioStep() const;
  KORIPLMComponent* Simplified(KORIPLMComponent* component, double ratio);
  void ReleaseServices();
  void DeleteTemporaryObjects();

  KORLUMPreparationVariant _Variant;
  KORIDstSimplificationServices* _SimplificationServices = nullptr;
  KORIDstAdvSimplificationServices* _AdvSimplificationServices = nullptr;
  KORIDstAbstractionGenerator* _AbstractionGenerator = nullptr;
  KORListPtrKORIPLMComponent _TemporaryObjects;
};
/// @endcond
