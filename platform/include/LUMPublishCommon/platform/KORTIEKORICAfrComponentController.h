#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// The forwarding object of component controllers.

class KORAdapterCAfrComponentController;
class KORICAfrComponentController;

/// @brief Creates the forwarding (TIE) object that exposes KORICAfrComponentController for a
///   controller: it holds one reference on the implementation, forwards HandleEvent to it, answers
///   its own interface and KORBaseUnknown itself, and asks the implementation for any other.
/// @param implementation the controller.
/// @param[out] tie the forwarding object, with one reference for the caller; null on failure.
/// @retval S_OK made.
/// @retval E_INVALIDARG `implementation` is null.
/// @retval E_OUTOFMEMORY it could not be allocated.
ExportedByKORPlatform HRESULT KORCreateTIEKORICAfrComponentController(KORAdapterCAfrComponentController* implementation,
                                                                        KORICAfrComponentController*& tie);
