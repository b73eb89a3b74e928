#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORListPtrKORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORStateCommand.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include "LUMPublishCommon/modelprep/KORLUMModelPreparation.h"

class KORPathElementAgent;

/// @file
/// The classic publish command, the base of a publish command of another module.

/// @brief The classic publish command: a state command to derive from.
///
/// When the command starts, the host calls BuildGraph() and runs the graph on the current
/// selection: it takes the publishable product components of the selection
/// (KORLUMPublishServices::GetSupportedComponentsInCSO()), checks IsCommandAvailable(), that the
/// selection holds at least one, and IsConnected(); when not connected it runs the login
/// sub-command BuildLoginCommand() gave, then asks IsConnected() again and ends when it is still
/// false. With a connected provider that allows it, each component is simplified first
/// (KORLUMPublishServices::GetSimplifiedMode()). Then, for each component, it exports the model to
/// a temporary product-structure file ("Product.kvmd" in the folder of the setting `KORTemp`),
/// hands the file to UploadModelToServer() and deletes the file afterwards (unless
/// `ODT_DONT_OPEN_URL` is set), and ends with one information notice.
///
/// A derived command supplies the login command, the connection test and the upload; the
/// defaults log in nobody and upload nothing (E_NOTIMPL). The hooks are always called virtually.
/// The notice's texts come from the message catalog named after the command's identifier, keys
/// "PublicationSucceeded", "PublicationFailed" and "PublicationFailedModel". Everything runs on
/// the host's interactive thread, as state-command actions; the notice blocks until it is closed.
///
/// The command is made by the factory the module enters in the host's dictionary
/// (KORFillDictionary) and ended by the frame: never delete it.
class ExportedByLUMPublishCommon KORLUMPublishCmd : public KORStateCommand {
 public:
  /// @brief Makes the command with one reference, the frame's.
  /// @param identifier the command's name; also the name of its message catalog.
  explicit KORLUMPublishCmd(const KORString& identifier);
  /// @brief Deletes the temporary simplified objects from the product data, releases the selected
  ///   components and destroys the login sub-command. Reached through the frame's delayed
  ///   destruction.
  ~KORLUMPublishCmd() override;
  KORLUMPublishCmd(const KORLUMPublishCmd&) = delete;
  KORLUMPublishCmd& operator=(const KORLUMPublishCmd&) = delete;

  /// @brief The message resource name of a level of the class hierarchy.
  /// @param level 0 or less: this class; higher: the base class's answer for `level` - 1.
  /// @return "KORLUMPublishCmd" for level 0 or less.
  const char* GetResourceFilename(int level) const override;
  /// @brief The message resource class of a level of the class hierarchy.
  /// @param level 0 or less: this class; higher: the base class's answer for `level` - 1.
  /// @return "KORLUMPublishCmd" for level 0 or less.
  const char* GetResourceClass(int level) const override;
  /// @brief Whether a level of the class hierarchy has a resource file of its own.
  /// @param level 0 or less: this class; higher: the base class's answer for `level` - 1.
  /// @return 0 for level 0 or less.
  int IsOtherResourceFile(int level) const override;
  /// @brief Builds the states, the selection agent, the login agent and the transitions. Called by
  ///   the host when the command starts; a derived command that overrides it calls this one.
  void BuildGraph() override;

 protected:
  /// @brief Gives the login sub-command, run while the command is not connected.
  ///
  /// Called once, from BuildGraph(). The command owns what it gives and destroys it (with
  /// KORCommandDeletion) when it goes; the graph waits in its disconnected state until the
  /// sub-command ends.
  /// @param[out] loginCommand the sub-command, or null for none.
  /// @return a success code with a command; the default sets null and answers E_UNEXPECTED, so
  ///   a command without login that is not connected waits until it is cancelled.
  virtual HRESULT BuildLoginCommand(KORStateCommand*& loginCommand);
  /// @brief Whether the user holds a session with the community server, asked before the upload
  ///   state and again after the login sub-command ended.
  /// @param data null.
  /// @return the default answers true.
  virtual bool IsConnected(void* data);
  /// @brief Whether the user cancelled the login. No transition of this graph asks it.
  /// @param data null.
  /// @return the default answers false.
  virtual bool IsConnectCanceled(void* data);
  /// @brief Whether the command may run now, asked once after the selection was taken.
  /// @param data null.
  /// @return the default answers true; with false the graph waits there until the command is
  ///   cancelled.
  virtual bool IsCommandAvailable(void* data);
  /// @brief Uploads one exported file; called once per exported component.
  ///
  /// The file is deleted when the hook returns (unless `ODT_DONT_OPEN_URL` is set): copy it to
  /// keep it.
  /// @param filePath the exported product-structure file.
  /// @param displayName the name users see of the component exported (of its simplified copy when
  ///   it was simplified).
  /// @param owner the value of the component type's owner attribute.
  /// @param description the value of the component's attribute "V_description".
  /// @param[out] errorCode set to 0 before the call; E_ABORT with a failing result means the user
  ///   cancelled: that upload is reported neither as a success nor as a failure.
  /// @param[in,out] message the text of the final notice, shared by every call of the run: text the
  ///   hook writes here is shown instead of the catalog's texts.
  /// @return 0 or more when the file was uploaded. A failure while `message` is empty makes the
  ///   notice the catalog's "PublicationFailed"; a later one adds the component's owner value to
  ///   a list of failed components that is shown only when no text was written. The default
  ///   answers E_NOTIMPL and changes nothing.
  virtual HRESULT UploadModelToServer(const KORUnicodeString& filePath, const KORUnicodeString& displayName,
                                      const KORUnicodeString& owner, const KORUnicodeString& description,
                                      int& errorCode, KORUnicodeString& message);

  /// @brief Not implemented.
  /// @param[out] isPublic left unchanged.
  /// @return E_FAIL.
  HRESULT IsComponentPublic(bool& isPublic);

 private:
  bool AnalyseSelection(void* data);
  bool IsSelectionValid(void* data);
  bool IsDistillerAvailable(void* data);
  // The publication step: the action of the last transition.
  bool PrepareModel(void* data);
  HRESULT ReleaseList();

  KORStateCommand* _LoginCommand = nullptr;
  KORPathElementAgent* _SelectionAgent = nullptr;
  // The simplification services and the distiller references saved on the way, deleted from
  // the product data when the command goes.
  KORLUMModelPreparation _Preparation{KORLUMPreparationVariant::Classic};
  KORListPtrKORIPLMComponent _SelectedComponents;  // one reference each
};
