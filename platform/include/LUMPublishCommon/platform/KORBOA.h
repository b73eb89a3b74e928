#pragma once
#include "KORBaseUnknown.h"

class KORMetaClass;

// Makes one instance of a class (with the object model's allocator); null when no memory.
using KORInstanceFactory = KORBaseUnknown* (*)();

// Builds a BOA extension: an instance from `factory` that implements the interface `iid` itself.
// Answers the instance, with one reference for the caller (QueryInterface gives the interface);
// null when the description or factory is missing, the factory answered null, or the instance
// lacks the interface (it is then released). `object` and `secondObject` are the extended instance and its companion, which this
// host does not keep.
ExportedByKORPlatform KORBaseUnknown* ToCreateBOA(KORBaseUnknown* object, KORBaseUnknown* secondObject,
                                                  const KORMetaClass* meta, const IID& iid,
                                                  KORInstanceFactory factory);
