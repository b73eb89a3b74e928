#pragma once
#include "KORBaseUnknown.h"

/// @file
/// Building BOA extensions.

class KORMetaClass;

/// A maker of one instance of a class, with the object model's allocator; null when no memory.
using KORInstanceFactory = KORBaseUnknown* (*)();

/// @brief Builds a BOA extension: an instance that implements the interface itself.
/// @param object the extended instance of the late type; this host does not keep it.
/// @param secondObject its companion; not kept either.
/// @param meta the extension's class description.
/// @param iid the interface the instance must implement.
/// @param factory makes the instance.
/// @return the instance with one reference for the caller (QueryInterface gives the interface);
///   null when `meta` or `factory` is missing, the factory answered null, or the instance lacks the
///   interface (it is then released).
ExportedByKORPlatform KORBaseUnknown* ToCreateBOA(KORBaseUnknown* object, KORBaseUnknown* secondObject,
                                                  const KORMetaClass* meta, const IID& iid,
                                                  KORInstanceFactory factory);
