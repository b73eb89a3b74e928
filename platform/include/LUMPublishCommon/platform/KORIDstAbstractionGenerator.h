#pragma once
#include "KORBaseUnknown.h"
#include "KORIPLMComponent.h"
#include "KORSmartPtr.h"
#include "KORUnicodeString.h"

class KOROmbLifeCycleRootsBag;

extern ExportedByKORPlatform const IID IID_KORIDstAbstractionGenerator;

// Builds a light abstraction of a product: a new distiller reference ("KOR_Distiller_Ref")
// that carries the product's whole mesh in one piece.
class ExportedByKORPlatform KORIDstAbstractionGenerator : public virtual KORBaseUnknown {
 public:
  static const IID& ClassId();
  static const char* ClassName();

  virtual HRESULT SetGenerationMode(int mode) = 0;
  virtual HRESULT SetAccuracy(float accuracy) = 0;
  virtual HRESULT SetGeneratorName(KORUnicodeString name) = 0;
  virtual HRESULT SetFlag(int flag) = 0;

  // Generates the abstraction of `component` (a reference, or an instance or occurrence of
  // one) into `result` and puts the new objects into `roots`; they are not saved yet.
  // E_INVALIDARG when the component is null or no product, E_FAIL without an open session.
  virtual HRESULT GenerateAbstraction(KORIPLMComponent_var component, KORBaseUnknown_var& result,
                                      KOROmbLifeCycleRootsBag& roots, int reserved) = 0;
};

using KORIDstAbstractionGenerator_var = KORSmartPtr<KORIDstAbstractionGenerator>;

ExportedByKORPlatform HRESULT KORCreateDstAbstractionGenerator(KORIDstAbstractionGenerator*& generator);
