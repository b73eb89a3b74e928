#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORBaseUnknown.h>
#include <LUMPublishCommon/platform/KORListValKORUnicodeString.h>

/// @file
/// The callback interface of the web-service client.

/// The interface identifier of KORILUMQoLoServicesCB, {7AD7898B-B6D3-4A41-9FCE-E7F6F25BF93D}.
extern ExportedByLUMPublishCommon const IID IID_KORILUMQoLoServicesCB;

class KORMetaClass;

/// @brief Receiver of the community server's supported file extensions.
///
/// A client calls it after each background fetch of the supported extensions, on the host's
/// interactive thread. Only the shared instance (KORLUMQoLoServices::Get()) starts such a fetch,
/// and Get() makes that instance without a callback: a callback given to a client you make is
/// kept (with a reference of the client's own) and never called. Read the list with
/// KORLUMQoLoServices::GetSupportedExtensions() instead. Derive from KORLUMQoLoServicesCBAdaptor
/// rather than from this interface.
class ExportedByLUMPublishCommon KORILUMQoLoServicesCB : public KORBaseUnknown {
 public:
  /// @brief Makes the object with one reference, its maker's.
  KORILUMQoLoServicesCB();
  /// @brief Copies the base object (a new object with its own reference count).
  /// @param other the object copied.
  KORILUMQoLoServicesCB(const KORILUMQoLoServicesCB& other);
  /// @brief Assigns the base object (the reference count stays this object's).
  /// @param other the object assigned.
  /// @return this object.
  KORILUMQoLoServicesCB& operator=(const KORILUMQoLoServicesCB& other);
  /// @brief Reached through Release() when the last reference goes.
  ~KORILUMQoLoServicesCB() override;

  /// @brief Answers this interface and KORBaseUnknown.
  /// @param iid the interface asked for.
  /// @param[out] out the object as that interface, with an added reference; null otherwise.
  /// @retval S_OK `iid` is IID_KORILUMQoLoServicesCB or the base's identifier.
  /// @retval E_NOINTERFACE any other identifier.
  /// @retval E_INVALIDARG `out` is null.
  HRESULT QueryInterface(const IID& iid, void** out) override;

  /// @brief Receives the extensions of every media type after a background fetch.
  /// @param extensions type after type in the client's media type order, each type's in the
  ///   server's order (empty when the fetch failed); it belongs to the caller and lives only
  ///   during the call, so copy what you keep.
  virtual void onGetListOfSupportedExtensionCB(KORListValKORUnicodeString& extensions) = 0;

  /// @brief The interface identifier; makes the class description first when needed.
  /// @return IID_KORILUMQoLoServicesCB.
  static const IID& ClassId();
  /// @brief The class name; makes the class description first when needed.
  /// @return "KORILUMQoLoServicesCB".
  static const char* ClassName();
  /// @brief The class description, made and entered in the host's object dictionary on the first
  ///   call (the module's registration makes that call when the host loads it).
  /// @return the description, never freed; null only when no memory was obtained.
  static KORMetaClass* MetaObject();

 private:
  static KORMetaClass* meta_object;
};
