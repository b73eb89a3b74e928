#pragma once
#include <cstddef>
#include <string>

#include "KORGuid.h"
#include "KORPlatformExport.h"
#include "KORResult.h"

/// @file
/// Class descriptions of the object model.

/// The class identifier under which interface descriptions are entered in the object dictionary.
extern ExportedByKORPlatform const CLSID CLSID_KORMetaClass;

/// @brief A class description of the object model: name, kind, the description of the base, the
///   late type the class is attached to and the framework (module family) it belongs to.
///
/// Descriptions live until the process ends; the dictionary finds them by name. Kinds as modules
/// use them: 1 an implementation reached through a forwarding (TIE) object, 2 an extension that
/// implements its interface itself (BOA), 8 an interface.
class ExportedByKORPlatform KORMetaClass {
 public:
  /// @brief An interface's description.
  /// @param iid the interface identifier.
  /// @param className the interface's name; copied.
  /// @param base the description of its base (KORBaseUnknown::MetaObject()), or null.
  /// @param implementation the description of its implementation, or null.
  /// @param kind 8 for an interface.
  KORMetaClass(const IID& iid, const char* className, const KORMetaClass* base, const KORMetaClass* implementation,
               int kind);
  /// @brief A class's description (fct_RetrieveMetaObject makes these).
  /// @param className the class name; copied.
  /// @param kind 1 (TIE implementation) or 2 (BOA extension).
  /// @param base the description of its base class, or null.
  /// @param lateType the late type it extends, or null or "" for none; copied.
  /// @param fwName the framework (module family) name; copied.
  /// @param classSize sizeof the class.
  KORMetaClass(const char* className, int kind, const KORMetaClass* base, const char* lateType, const char* fwName,
               std::size_t classSize);
  KORMetaClass(const KORMetaClass&) = delete;
  KORMetaClass& operator=(const KORMetaClass&) = delete;

  /// @brief The class name.
  /// @return the name, living as long as the description.
  const char* ClassName() const { return _Name.c_str(); }
  /// @brief The interface identifier.
  /// @return the identifier; all zero for a class.
  const IID& ClassId() const { return _Iid; }
  /// @brief The kind.
  /// @return 1, 2 or 8 as above.
  int Kind() const { return _Kind; }
  /// @brief The base's description.
  /// @return it, or null.
  const KORMetaClass* Base() const { return _Base; }
  /// @brief The implementation's description of an interface.
  /// @return it, or null.
  const KORMetaClass* Implementation() const { return _Implementation; }
  /// @brief The late type the class extends.
  /// @return the name; "" when it extends none.
  const char* LateType() const { return _LateType.c_str(); }
  /// @brief The framework name.
  /// @return the name ("LUMPublishOnLUMCom" for the module's classes).
  const char* FWName() const { return _FWName.c_str(); }
  /// @brief The size of the class.
  /// @return sizeof the class; 0 for an interface.
  std::size_t ClassSize() const { return _Size; }

  /// @brief Sets the framework name.
  /// @param fwName the name; copied.
  void SetFWname(const char* fwName);
  /// @brief Whether this class or one of its bases bears a name.
  /// @param className the name.
  /// @return true when it does.
  bool IsAKindOf(const char* className) const;

 private:
  IID _Iid{};
  std::string _Name;
  int _Kind = 0;
  const KORMetaClass* _Base = nullptr;
  const KORMetaClass* _Implementation = nullptr;
  std::string _LateType;
  std::string _FWName;
  std::size_t _Size = 0;
};

/// @brief The description of a class, made on first need.
/// @param className the class name.
/// @param kind its kind (1 or 2).
/// @param base its base's description.
/// @param lateType the late type it extends, or null.
/// @param fwName its framework name.
/// @param classSize sizeof the class.
/// @return the description made before under that name, else a new one with these values (living
///   until the process ends); null for an empty name.
ExportedByKORPlatform KORMetaClass* fct_RetrieveMetaObject(const char* className, int kind, const KORMetaClass* base,
                                                           const char* lateType, const char* fwName,
                                                           std::size_t classSize);

/// @brief Enters an interface description in the dictionary under its identifier.
/// @param iid the interface identifier.
/// @param clsid CLSID_KORMetaClass.
/// @param className the interface's name.
/// @param functionName the function that answers the description (such as "MetaObject").
/// @param libraryName the module that holds it; null for the module that calls.
/// @param meta the description; not copied, it must live until the process ends.
/// @param reserved1 kept for the host's own use; this host needs none.
/// @param reserved2 the same.
/// @param flag1 the same.
/// @param flag2 the same.
/// @param flag3 the same.
/// @param reserved3 the same.
/// @retval S_OK entered.
/// @retval S_FALSE the identifier has another description already; the first stays.
/// @retval E_INVALIDARG `meta` or `className` is null, or `clsid` is not CLSID_KORMetaClass.
ExportedByKORPlatform HRESULT AddDictionary(const IID& iid, const CLSID& clsid, const char* className,
                                            const char* functionName, const char* libraryName, KORMetaClass* meta,
                                            void* reserved1, void* reserved2, int flag1, int flag2, int flag3,
                                            void* reserved3);
