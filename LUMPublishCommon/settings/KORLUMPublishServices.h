#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORListPtrKORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

class KORBaseUnknown;
class KORCSO;
class KORIPLMComponent;

/// @file
/// The publish feature's settings and selection services.

/// @brief The settings of the publish feature and the filtering of the current selection into
///   publishable product components.
///
/// The settings are environment variables of the process, the module's only configuration.
/// Every service is static; the class is never instantiated. Call them on the host's interactive
/// thread. None reports an error: an unset or unusable setting gives its default.
class ExportedByLUMPublishCommon KORLUMPublishServices {
 public:
  /// @brief Does nothing; the class has static services only.
  KORLUMPublishServices();
  /// @brief Does nothing.
  /// @param other ignored.
  KORLUMPublishServices(const KORLUMPublishServices& other);
  /// @brief Does nothing.
  /// @param other ignored.
  /// @return this object.
  KORLUMPublishServices& operator=(const KORLUMPublishServices& other);
  /// @brief Does nothing.
  virtual ~KORLUMPublishServices();

  /// @brief The community server's address, read at every call.
  /// @return the setting `TQOLOER_FORCED_URL` when it is not empty, else `TQOLOER_URL` (empty when
  ///   unset), as written: no "/" is added here.
  static KORUnicodeString GetQoLoURL();

  /// @brief Which publish interface the menus offer.
  ///
  /// Read from `_QOLO_ACTIVATE_NEW_UI` on the first call and kept for the life of the process:
  /// later changes of the setting are not seen.
  /// @return 0 when the setting is exactly "0", "FALSE" or "NO" (the classic command); 1 otherwise,
  ///   unset and empty included (the share web panel).
  static int IsPublishNewUI();

  /// @brief Whether documents may be published besides product models.
  /// @return what IsPublishNewUI() answers.
  static int IsDocumentAllowed();

  /// @brief Whether any publish command may be offered in the menus, asked at every call.
  /// @return true when the connected product-data provider supports publishing, the user holds the
  ///   access right "EXPORT", and both `TQOLOER_URL` and `TQOLOER_CAS_URL` are set and not empty
  ///   (`TQOLOER_FORCED_URL` alone does not count).
  static bool IsPublishCommandSupported();

  /// @brief The simplification mode of a model before it is exported.
  ///
  /// Read from `PUBLISH_TO_QOLO_COMPRESSION` on the first call and kept for the life of the
  /// process. 0: the model as it is; 1 to 3: simplified, 3 the most.
  /// @return 0, 1, 2 or 3: the setting's leading number when it is one of these (a text without a
  ///   leading number gives 0), else 2, which is also the default.
  static int GetSimplifiedMode();

  /// @brief Appends the publishable product components of a selection set.
  ///
  /// Each selected path is traced to the product reference it stands for (an occurrence or an
  /// instance gives its reference). A reference of the provider's reference type is publishable;
  /// so is a document ("Generic Document", "Document" or a type derived from them) while
  /// IsPublishNewUI() answers 1. Components come in the order of the selection; a product
  /// selected twice comes twice.
  /// @param selection the selection set, such as the current editor's; may be null.
  /// @param[in,out] components the list appended to; nothing in it is removed. Each appended
  ///   element carries one reference for the list's owner, who releases each element (from the
  ///   last to the first) before emptying the list.
  /// @retval S_OK the selection was walked, whether or not anything was appended.
  /// @retval E_FAIL `selection` is null; the list is untouched.
  static HRESULT GetSupportedComponentsInCSO(KORCSO* selection, KORListPtrKORIPLMComponent& components);

 private:
  static KORUnicodeString GetForcedQoLoURL();
  static bool IsPublishCommandForced();
  // The product reference a selected object stands for (S_OK), or the object itself as a
  // component (S_FALSE); one reference for the caller.
  static HRESULT GetReference(KORBaseUnknown* object, KORIPLMComponent*& component);

  static int _NewUI;           // -1 until read
  static int _SimplifiedMode;  // 99 until read
};
