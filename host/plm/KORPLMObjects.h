#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <LUMPublishCommon/platform/KORIAdpPLMIdentificator.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORIPLMNavEntity.h>
#include <LUMPublishCommon/platform/KORIPLMNavInstance.h>
#include <LUMPublishCommon/platform/KORIPLMNavOccurrence.h>
#include <LUMPublishCommon/platform/KORIPLMNavReference.h>
#include <LUMPublishCommon/platform/KORIReporter.h>
#include <LUMPublishCommon/platform/KORIType.h>

#include "host/plm/KORPLMPlacement.h"

class KORPLMReferenceObject;

// The objects of the in-memory product database. Each is counted by the host's accounting; the
// database holds one reference to each object it stores.

// Common part: identifier, display name, type name and attributes.
class KORPLMObject : public KORIPLMComponent, public KORIPLMNavEntity {
 public:
  KORPLMObject(std::string id, std::string name, std::string typeName);

  HRESULT QueryInterface(const IID& iid, void** out) override;
  // The object model's counting, recorded when a test asks for the order of releases.
  unsigned long Release() override;
  HRESULT GetIdentificator(KORIAdpPLMIdentificator*& identificator) override;
  HRESULT GetAttributeValues(const KORListValKORUnicodeString& names, KORListValKORUnicodeString& values) override;

  const std::string& Id() const { return _Id; }
  const std::string& Name() const { return _Name; }
  const std::string& TypeName() const { return _TypeName; }
  std::map<std::string, std::string>& Attributes() { return _Attributes; }
  // The reference this object stands for (itself for a reference), or null.
  virtual KORPLMReferenceObject* ResolveReference() { return nullptr; }
  // The object the database stores for this identifier (itself, except for a handle).
  virtual KORPLMObject* Stored() { return this; }

 protected:
  // Answers the object itself, without a reference, for KORPLMAsObject.
  bool AnswerSelf(const IID& iid, void** out);
  // The testing API took this interface away from the object: answers true and no object.
  bool Withholds(const IID& iid, void** out) const;

 private:
  std::string _Id, _Name, _TypeName;
  std::map<std::string, std::string> _Attributes;
};

class KORPLMInstanceObject;

// A product reference: its own mesh (maybe none) and the instances under it. A distiller reference
// carries placed meshes instead, which stand for its one mesh.
class KORPLMReferenceObject : public KORPLMObject, public KORIPLMNavReference {
 public:
  using KORPLMObject::KORPLMObject;
  ~KORPLMReferenceObject() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  int GetInstanceCount() override { return static_cast<int>(_Instances.size()); }
  KORPLMReferenceObject* ResolveReference() override { return this; }

  std::shared_ptr<const KORPLMMesh> Mesh() const { return _Mesh; }
  void SetMesh(std::shared_ptr<const KORPLMMesh> mesh) { _Mesh = std::move(mesh); }
  // The placed meshes of a distiller reference, or null.
  std::shared_ptr<const KORPLMPlacedMeshes> Placed() const { return _Placed; }
  void SetPlaced(std::shared_ptr<const KORPLMPlacedMeshes> placed) { _Placed = std::move(placed); }
  // Triangles of its own mesh or of its placed meshes; -1 when it has neither.
  long long TriangleCount() const;
  // Instances held with one reference each.
  const std::vector<KORPLMInstanceObject*>& Instances() const { return _Instances; }
  void AddInstance(KORPLMInstanceObject* instance);
  // Every mesh of the structure below, placed in this reference's coordinates, in tree order
  // (own mesh first, then each instance's): the parts' meshes are shared, not copied.
  KORPLMPlacedMeshes PlacedMeshes() const;

 private:
  std::shared_ptr<const KORPLMMesh> _Mesh;
  std::shared_ptr<const KORPLMPlacedMeshes> _Placed;
  std::vector<KORPLMInstanceObject*> _Instances;
};

class KORPLMInstanceObject : public KORPLMObject, public KORIPLMNavInstance {
 public:
  KORPLMInstanceObject(std::string id, std::string name, std::string typeName, KORPLMReferenceObject* reference,
                       KORPLMPlacement placement);
  ~KORPLMInstanceObject() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  HRESULT GetInstanceReference(KORIPLMNavReference*& reference) override;
  KORPLMReferenceObject* ResolveReference() override { return _Reference; }
  const KORPLMPlacement& Placement() const { return _Placement; }

 private:
  KORPLMReferenceObject* _Reference;  // one reference held
  KORPLMPlacement _Placement;
};

class KORPLMOccurrenceObject : public KORPLMObject, public KORIPLMNavOccurrence {
 public:
  KORPLMOccurrenceObject(std::string id, std::string name, std::string typeName, KORPLMReferenceObject* reference);
  ~KORPLMOccurrenceObject() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  HRESULT GetOccurrenceReference(KORIPLMNavReference*& reference) override;
  KORPLMReferenceObject* ResolveReference() override { return _Reference; }

 private:
  KORPLMReferenceObject* _Reference;  // one reference held
};

// A new component object for an identifier, as CreateSimpleObj makes one each time: it stands for
// the stored object and answers its navigation interfaces, but it is an object of its own.
class KORPLMObjectHandle : public KORPLMObject {
 public:
  KORPLMObjectHandle(KORPLMObject* stored, std::string typeName);
  ~KORPLMObjectHandle() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  HRESULT GetIdentificator(KORIAdpPLMIdentificator*& identificator) override;
  HRESULT GetAttributeValues(const KORListValKORUnicodeString& names, KORListValKORUnicodeString& values) override;
  KORPLMReferenceObject* ResolveReference() override { return _Stored->ResolveReference(); }
  KORPLMObject* Stored() override { return _Stored; }

 private:
  KORPLMObject* _Stored;  // one reference held
};

// A document with its stored files (names relative to the vault folder).
class KORPLMDocumentObject : public KORPLMObject {
 public:
  using KORPLMObject::KORPLMObject;
  HRESULT GetIdentificator(KORIAdpPLMIdentificator*& identificator) override;
  std::vector<std::string>& Files() { return _Files; }

 private:
  std::vector<std::string> _Files;
};

// Identificator handed out for a document; names it by identifier so that it never keeps a
// closed session's document alive.
class KORPLMIdentificatorObject : public KORIAdpPLMIdentificator {
 public:
  explicit KORPLMIdentificatorObject(std::string documentId) : _DocumentId(std::move(documentId)) {}
  HRESULT QueryInterface(const IID& iid, void** out) override;
  const std::string& DocumentId() const { return _DocumentId; }

 private:
  std::string _DocumentId;
};

// A knowledge type of the database.
class KORPLMTypeObject : public KORIType {
 public:
  explicit KORPLMTypeObject(std::string name) : _Name(std::move(name)) {}
  HRESULT QueryInterface(const IID& iid, void** out) override;
  KORString GetName() override { return KORString(_Name); }
  bool IsSubTypeOf(KORIType* other) override;
  const std::string& Name() const { return _Name; }

 private:
  std::string _Name;
};

// Reporter of the product-data operations.
class KORPLMReporterObject : public KORIReporter {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override;
  void AddMessage(const KORUnicodeString& message) override { _Messages.push_back(message); }
  int GetMessageCount() override { return static_cast<int>(_Messages.size()); }
  KORUnicodeString GetMessage(int position) override;

 private:
  std::vector<KORUnicodeString> _Messages;
};

// The product object behind any component of this host, or null for a foreign object.
KORPLMObject* KORPLMAsObject(KORBaseUnknown* object);
