#pragma once
#include "KORBaseUnknown.h"
#include "KORIPLMComponent.h"
#include "KORSmartPtr.h"
#include "KORUnicodeString.h"

/// @file
/// The abstraction generator of the simplification services.

class KOROmbLifeCycleRootsBag;

/// The interface identifier of KORIDstAbstractionGenerator.
extern ExportedByKORPlatform const IID IID_KORIDstAbstractionGenerator;

/// @brief Builds a light abstraction of a product: a new distiller reference ("KOR_Distiller_Ref")
///   that carries the product's whole mesh in one piece.
class ExportedByKORPlatform KORIDstAbstractionGenerator : public virtual KORBaseUnknown {
 public:
  /// @brief The interface identifier.
  /// @return IID_KORIDstAbstractionGenerator.
  static const IID& ClassId();
  /// @brief The interface name.
  /// @return "KORIDstAbstractionGenerator".
  static const char* ClassName();

  /// @brief Sets the generation mode (kept for the host's generator).
  /// @param mode the mode.
  /// @return S_OK.
  virtual HRESULT SetGenerationMode(int mode) = 0;
  /// @brief Sets the tessellation accuracy.
  /// @param accuracy in model units (KORGet3DFixedAccuracy()).
  /// @return S_OK.
  virtual HRESULT SetAccuracy(float accuracy) = 0;
  /// @brief Names the generator run.
  /// @param name the name.
  /// @return S_OK.
  virtual HRESULT SetGeneratorName(KORUnicodeString name) = 0;
  /// @brief Sets a generator flag (kept for the host's generator).
  /// @param flag the flag.
  /// @return S_OK.
  virtual HRESULT SetFlag(int flag) = 0;

  /// @brief Generates the abstraction of a component; the new objects are not saved yet.
  /// @param component a reference, or an instance or occurrence of one.
  /// @param[out] result the new distiller reference.
  /// @param[in,out] roots receives the new objects (save them with KORAdpOpenSaveServices::Save).
  /// @param reserved 0.
  /// @retval S_OK generated.
  /// @retval E_INVALIDARG the component is null or no product.
  /// @retval E_FAIL there is no open session.
  virtual HRESULT GenerateAbstraction(KORIPLMComponent_var component, KORBaseUnknown_var& result,
                                      KOROmbLifeCycleRootsBag& roots, int reserved) = 0;
};

/// A smart pointer to an abstraction generator.
using KORIDstAbstractionGenerator_var = KORSmartPtr<KORIDstAbstractionGenerator>;

/// @brief Makes an abstraction generator.
/// @param[out] generator it, with one reference for the caller; null on failure.
/// @retval S_OK made.
/// @retval E_FAIL the host refuses (no simplification on this host).
/// @retval E_OUTOFMEMORY no memory.
ExportedByKORPlatform HRESULT KORCreateDstAbstractionGenerator(KORIDstAbstractionGenerator*& generator);
