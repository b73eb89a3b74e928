#pragma once
#include "KORPlatformExport.h"
#include "KORResult.h"

class KORAdapterCAfrComponentController;
class KORICAfrComponentController;

// Creates the forwarding object that exposes KORICAfrComponentController for a controller: it
// holds one reference on `implementation`, forwards HandleEvent to it, answers its own interface
// and KORBaseUnknown itself, and asks the implementation for any other. `tie` receives it with
// one reference for the caller; E_INVALIDARG for a null implementation, E_OUTOFMEMORY when it
// could not be allocated.
ExportedByKORPlatform HRESULT KORCreateTIEKORICAfrComponentController(KORAdapterCAfrComponentController* implementation,
                                                                        KORICAfrComponentController*& tie);
