#pragma once
#include "KORBaseUnknown.h"

// The name-to-factory part of the host's object dictionary. A module enters its command
// factories when it is loaded; a command header creates its command through the factory entered
// under the command's class name.
using KORFactoryFunction = KORBaseUnknown* (*)();

// Enters `factory` under `factoryName`. S_OK; S_FALSE when that name already has a factory (the
// first one stays, so a later module cannot take over a name); E_INVALIDARG for an empty name or
// a null factory.
ExportedByKORPlatform HRESULT KORFillDictionary(const char* factoryName, KORFactoryFunction factory);
