#pragma once
#include "KORBaseUnknown.h"

/// @file
/// What a module enters in the host's object dictionary when it is loaded.

class KORCommand;
class KORMetaClass;

// What a module enters in the host's object dictionary when it is loaded.

/// A command factory: a command header creates its command through the factory entered under the
/// command's name. It answers the command with one reference, the frame's, or null.
using KORFactoryFunction = KORCommand* (*)();
/// An extension's creator: makes the object that implements the entry's interface for `object` (the
/// instance of the late type; may be null) and answers it with one reference, or null.
using KORExtensionCreator = KORBaseUnknown* (*)(KORBaseUnknown* object, KORBaseUnknown* secondObject);

/// @brief Enters a command factory. A module calls it as it is loaded, from the constructor of a
///   global object.
/// @param factoryName the name a command header starts the command by (usually the command's
///   class name); copied.
/// @param factory the factory.
/// @retval S_OK entered.
/// @retval S_FALSE that name has a factory already; the first one stays, so a later module cannot
///   take over a name.
/// @retval E_INVALIDARG an empty or null name, or a null factory.
ExportedByKORPlatform HRESULT KORFillDictionary(const char* factoryName, KORFactoryFunction factory);

/// @brief Enters an interface description under its identifier.
/// @param iid the interface identifier.
/// @param clsid CLSID_KORMetaClass.
/// @param meta the description; not copied, it must live until the process ends.
/// @param reserved null.
/// @retval S_OK entered (or entered already with this same description).
/// @retval S_FALSE the identifier has another description; the first stays.
/// @retval E_INVALIDARG `meta` is null or `clsid` is not CLSID_KORMetaClass.
ExportedByKORPlatform HRESULT KORFillDictionary(const IID& iid, const CLSID& clsid, KORMetaClass* meta, void* reserved);

/// @brief Enters an extension: the implementation of an interface for a late type. Several modules
///   may extend one late type; they are found in the order they were entered.
/// @param extensionMeta the extension's class description, which names the late type.
/// @param interfaceMeta the description of the interface it implements.
/// @param creator makes the implementing object.
/// @param reserved null.
/// @param flag 1, as modules pass it; this host does not read it.
/// @retval S_OK entered.
/// @retval S_FALSE the same extension class was entered for that interface before.
/// @retval E_INVALIDARG a null description or creator, or an extension description without a late
///   type.
ExportedByKORPlatform HRESULT KORFillDictionary(KORMetaClass* extensionMeta, KORMetaClass* interfaceMeta,
                                                KORExtensionCreator creator, void* reserved, int flag);
