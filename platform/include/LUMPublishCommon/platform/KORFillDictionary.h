#pragma once
#include "KORBaseUnknown.h"

class KORCommand;
class KORMetaClass;

// What a module enters in the host's object dictionary when it is loaded.

// A command factory: a command header creates its command through the factory entered under the
// command's class name. A module enters its exported "fctCreate" + class function itself.
using KORFactoryFunction = KORCommand* (*)();
// An extension's creator: makes the object that implements the entry's interface for `object`
// (the instance of the late type; may be null) and answers it with one reference, or null.
using KORExtensionCreator = KORBaseUnknown* (*)(KORBaseUnknown* object, KORBaseUnknown* secondObject);

// Enters `factory` under `factoryName`. S_OK; S_FALSE when that name already has a factory (the
// first one stays, so a later module cannot take over a name); E_INVALIDARG for an empty name or
// a null factory.
ExportedByKORPlatform HRESULT KORFillDictionary(const char* factoryName, KORFactoryFunction factory);

// Enters an interface description under its identifier; `clsid` is CLSID_KORMetaClass.
// S_FALSE when the identifier has another description already (the first stays).
ExportedByKORPlatform HRESULT KORFillDictionary(const IID& iid, const CLSID& clsid, KORMetaClass* meta, void* reserved);

// Enters `creator` as the implementation of the interface `interfaceMeta` for the late type of
// `extensionMeta`. Several modules may extend one late type; they are found in the order they
// were entered. E_INVALIDARG for a null description or creator, or a description without a late
// type; S_FALSE when the same extension class was entered for that interface before.
ExportedByKORPlatform HRESULT KORFillDictionary(KORMetaClass* extensionMeta, KORMetaClass* interfaceMeta,
                                                KORExtensionCreator creator, void* reserved, int flag);
