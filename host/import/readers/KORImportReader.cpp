/*
 * Turns a file of a known format into a product draft of references, instances and meshes.
 * KORImportRead sends PLY and 3MF to the mesh library and the other formats to the CAD kernel.
 * There STL goes straight into the draft as one part, while the rest first fill an XCAF document
 * that KORImportXcafStructure turns into the draft. The result must then hold a triangle before
 * nameless parts and instances get their names. A failure leaves the product empty and the reason
 * in problem.
 */
#include "host/import/readers/KORImportReader.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <IGESCAFControl_Reader.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_ProgressRange.hxx>
#include <Poly_Triangulation.hxx>
#include <RWGltf_CafReader.hxx>
#include <RWObj_CafReader.hxx>
#include <RWStl.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/import/readers/KORImportAssimpReader.h"
#include "host/import/readers/KORImportGltfFiles.h"
#include "host/import/readers/KORImportNames.h"
#include "host/import/readers/KORImportProgress.h"
#include "host/import/readers/KORImportXcafStructure.h"

namespace {

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A file shorter than asked gives a shorter string, and one that cannot be opened an empty one, so
// callers that index into it must check the size first.
std::string Head(const std::string& path, std::size_t bytes) {
  std::ifstream in(path, std::ios::binary);
  std::string head(bytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(bytes));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

// The application protocol a STEP file names in its header.
std::string StepProtocol(const std::string& path) {
  // Only the first 64 KiB are searched, which spares reading a large file twice for the sake of
  // its header.
  const std::string head = Head(path, 64 * 1024);
  static constexpr std::pair<const char*, const char*> kSchemas[] = {
      {"AP242_MANAGED_MODEL_BASED_3D_ENGINEERING", "AP242"},
      {"AP203_CONFIGURATION_CONTROLLED_3D_DESIGN", "AP203"},
      {"CONFIG_CONTROL_DESIGN", "AP203"},
      {"AUTOMOTIVE_DESIGN", "AP214"},
  };
  // The search for a schema starts here, so a protocol mentioned earlier, in a description or a
  // file name, is not taken for the file's own. Should several names follow, the order of the
  // table decides, not their order in the file.
  const std::size_t schema = head.find("FILE_SCHEMA");
  if (schema == std::string::npos) return "STEP";
  for (const auto& [name, protocol] : kSchemas)
    if (head.find(name, schema) != std::string::npos) return std::string("STEP ") + protocol;
  return "STEP";
}

// The unit the file's lengths were written in, as a person reads it, and what the host made of it.
std::string CadUnits(std::string fileUnit) {
  // Goes through unsigned char because toupper is undefined for the negative values a plain char
  // can have. A unit of 'inch' ends as 'in millimetres (the file's INCH converted)'; an empty one
  // is reported as plain millimetres.
  std::transform(fileUnit.begin(), fileUnit.end(), fileUnit.begin(), [](unsigned char c) { return std::toupper(c); });
  if (fileUnit.empty() || fileUnit == "MM" || fileUnit == "MILLIMETRE" || fileUnit == "MILLIMETER")
    return "in millimetres";
  return "in millimetres (the file's " + fileUnit + " converted)";
}

// The handle is empty until the application fills it in. The name given is the storage format that
// carries the XCAF structure of shapes and names.
Handle(TDocStd_Document) NewDocument() {
  Handle(TDocStd_Document) document;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
  return document;
}

bool ReadStep(const std::string& path, Handle(TDocStd_Document) document, KORImportProgress& progress,
              std::string& units, std::string& problem) {
  // Init comes before the unit is set, because it is what defines the kernel's STEP parameters;
  // setting one that is not yet defined has no effect. The unit must in turn be set before the
  // transfer, which scales the shapes by it.
  STEPCAFControl_Controller::Init();
  Interface_Static::SetCVal("xstep.cascade.unit", "MM");
  STEPCAFControl_Reader reader;
  reader.SetNameMode(true);
  // Colours, layers and properties are left out, which spares the transfer that work; names are
  // needed for the references and instances of the draft.
  reader.SetColorMode(false);
  reader.SetLayerMode(false);
  reader.SetPropsMode(false);
  progress.Enter(KORImportPhase::Reading);
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
    problem = "it is not a STEP file the CAD kernel can read (damaged, cut short or of another kind)";
    return false;
  }
  TColStd_SequenceOfAsciiString lengths, angles, solids;
  // The units are known only once the file is loaded. A file may list several length units, and
  // the first alone is told to the user; this text does not steer the conversion.
  reader.ChangeReader().FileUnits(lengths, angles, solids);
  units = CadUnits(lengths.IsEmpty() ? "" : lengths.First().ToCString());
  // Reading has no kernel steps and is followed by file offset, whereas the transfer counts its
  // own. The range is made right in the call, since it is valid only until the next phase begins.
  if (!reader.Transfer(document, progress.Begin(KORImportPhase::Translating))) {
    problem = "the CAD kernel found no shape it could read in this STEP file";
    return false;
  }
  return true;
}

bool ReadIges(const std::string& path, Handle(TDocStd_Document) document, KORImportProgress& progress,
              std::string& units, std::string& problem) {
  // The same order as for STEP: the controller first, as it defines the parameters, then the unit,
  // then the file.
  IGESControl_Controller::Init();
  Interface_Static::SetCVal("xstep.cascade.unit", "MM");
  IGESCAFControl_Reader reader;
  reader.SetNameMode(true);
  reader.SetColorMode(false);
  reader.SetLayerMode(false);
  progress.Enter(KORImportPhase::Reading);
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
    problem = "it is not an IGES file the CAD kernel can read (damaged, cut short or of another kind)";
    return false;
  }
  const Handle(IGESData_IGESModel) model = reader.IGESModel();
  // Both the model and its unit name may be null; either way the unit text becomes empty, which
  // CadUnits reports as millimetres.
  const Handle(TCollection_HAsciiString) unit = model.IsNull() ? nullptr : model->GlobalSection().UnitName();
  units = CadUnits(unit.IsNull() ? "" : unit->ToCString());
  if (!reader.Transfer(document, progress.Begin(KORImportPhase::Translating))) {
    problem = "the CAD kernel found no shape it could read in this IGES file";
    return false;
  }
  return true;
}

bool ReadBRep(const std::string& path, Handle(TDocStd_Document) document, KORImportProgress& progress,
              std::string& problem) {
  TopoDS_Shape shape;
  BRep_Builder builder;
  // A read that reports success but leaves a null shape is refused as well, before the shape tool
  // is given it.
  if (!BRepTools::Read(shape, path.c_str(), builder, progress.Begin(KORImportPhase::Reading)) || shape.IsNull()) {
    problem = "it is not a B-rep file the CAD kernel can read (damaged, cut short or of another kind)";
    return false;
  }
  // A compound becomes an assembly, and a shape it holds several times one part.
  XCAFDoc_DocumentTool::ShapeTool(document->Main())->AddShape(shape, true);
  return true;
}

bool ReadMeshFile(RWMesh_CafReader& reader, const std::string& path, Handle(TDocStd_Document) document,
                  KORImportProgress& progress, const char* kind, std::string& problem) {
  // The document must be set before Perform, which fills it. Length unit and axes are the caller's
  // to set on the reader beforehand, as only glTF needs them changed here.
  reader.SetDocument(document);
  reader.SetFillIncompleteDocument(false);  // a cut-short file is refused, not shown in part
  if (!reader.Perform(path.c_str(), progress.Begin(KORImportPhase::Reading))) {
    problem = std::string("it is not a ") + kind + " file the CAD kernel can read (damaged, cut short or of another kind)";
    return false;
  }
  return true;
}

bool ReadGltf(const std::string& path, bool binary, Handle(TDocStd_Document) document, KORImportProgress& progress,
              std::string& problem) {
  // The JSON is taken out here only to check the buffer addresses; the kernel's reader opens the
  // file again by itself. The check must come before that, as the reader would follow the
  // addresses.
  std::string json;
  if (binary && !KORImportGlbJson(path, json)) {
    problem = "it is not a binary glTF file (no JSON chunk after its header)";
    return false;
  }
  if (!binary) {
    std::ifstream in(path, std::ios::binary);
    json.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The phrase is completed here: '../a.bin' gives 'its buffer '../a.bin' climbs out of the
  // model's folder; a model's buffers are inside it or files beside it'.
  if (std::string why = KORImportGltfBuffersOutside(json, path); !why.empty()) {
    problem = "its " + why + "; a model's buffers are inside it or files beside it";
    return false;
  }
  RWGltf_CafReader reader;
  reader.SetParallel(true);
  // glTF is in metres with Y up; products here are in millimetres with Z up.
  reader.SetSystemLengthUnit(0.001);
  reader.SetSystemCoordinateSystem(RWMesh_CoordinateSystem_Zup);
  return ReadMeshFile(reader, path, document, progress, "glTF", problem);
}

// The STL reader takes what it can of a file cut short; a cut file is refused here instead: a
// binary one's size must be what its triangle count says, an ASCII one must end its solid.
bool StlIsWhole(const std::string& path, std::string& problem) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // 84 bytes are the 80 of a binary STL's free header text and the 4 of its triangle count.
  const std::string head = Head(path, 84);
  if (ec || head.size() < 84) {
    problem = "this STL file is cut short (it has no room for its header)";
    return false;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
  // The top byte is widened before the shift, as a value of 128 or more would not fit a signed int
  // once moved up by 24 bits.
  const unsigned long long triangles = bytes[80] | bytes[81] << 8 | bytes[82] << 16 | static_cast<unsigned long long>(bytes[83]) << 24;
  // A binary triangle takes 50 bytes, so 12 of them make a file of 84 + 600 = 684 bytes. The size
  // is tested before the word 'solid' because a binary header may begin with that word too.
  if (size == 84 + 50 * triangles) return true;
  std::ifstream in(path, std::ios::binary);
  // Reads the last 512 bytes at most, or the whole of a smaller file, so a large ASCII file need
  // not be gone through to find its end.
  in.seekg(static_cast<std::streamoff>(size > 512 ? size - 512 : 0));
  const std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (head.starts_with("solid") && tail.find("endsolid") != std::string::npos) return true;
  problem = head.starts_with("solid") ? "this ASCII STL file is cut short (its solid never ends)"
                                      : "this binary STL file is cut short or damaged: its header announces " +
                                            std::to_string(triangles) + " triangles, which take " +
                                            std::to_string(84 + 50 * triangles) + " bytes, and it has " +
                                            std::to_string(size);
  return false;
}

bool ReadStl(const std::string& path, KORPLMProductDraft& draft, KORImportProgress& progress, std::string& problem) {
  if (!StlIsWhole(path, problem)) return false;
  // Coincident corners of neighbouring triangles become one vertex.
  const Handle(Poly_Triangulation) triangles = RWStl::ReadFile(path.c_str(), M_PI / 2.0, progress.Begin(KORImportPhase::Reading));
  if (triangles.IsNull() || triangles->NbTriangles() == 0) {
    problem = "it is not an STL file the CAD kernel can read (damaged, cut short, or holding no triangle)";
    return false;
  }
  auto mesh = std::make_shared<KORPLMMesh>();
  mesh->Positions.reserve(static_cast<std::size_t>(triangles->NbNodes()) * 3);
  // The kernel counts nodes and triangles from 1 and the mesh counts vertices from 0, so a
  // triangle of nodes 1, 2, 3 is stored as 0, 1, 2. Nodes are written in order without gaps, which
  // keeps that shift of one right.
  for (int i = 1; i <= triangles->NbNodes(); ++i) {
    const gp_Pnt p = triangles->Node(i);
    mesh->Positions.insert(mesh->Positions.end(),
                           {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())});
  }
  mesh->Indices.reserve(static_cast<std::size_t>(triangles->NbTriangles()) * 3);
  for (int i = 1; i <= triangles->NbTriangles(); ++i) {
    int a = 0, b = 0, c = 0;
    triangles->Triangle(i).Get(a, b, c);
    for (int k : {a, b, c}) mesh->Indices.push_back(static_cast<std::uint32_t>(k - 1));
  }
  // One reference and no instance: the part is the root of the draft. Its name stays empty here,
  // so KORImportNameUnnamed later gives it the file's name.
  KORPLMDraftReference& part = draft.References.emplace_back();
  part.Type = KORImportTypes::Part;
  part.Mesh = std::move(mesh);
  return true;
}

bool ReadWithKernel(const std::string& path, KORImportFormat format, const KORImportOptions& options,
                    KORImportProgress& progress, KORImportedProduct& product, std::string& problem) {
  // STL leaves before a document is made, as it brings one mesh and no structure to take apart.
  if (format == KORImportFormat::Stl) {
    product.Format = "STL";
    product.Units = "as written (STL has no unit)";
    return ReadStl(path, product.Draft, progress, problem);
  }
  Handle(TDocStd_Document) document = NewDocument();
  // Stays true for STEP, IGES and B-rep, and is set to false for the formats that already bring
  // triangles.
  bool read = false, brep = true;
  switch (format) {
    case KORImportFormat::Step:
      product.Format = StepProtocol(path);
      read = ReadStep(path, document, progress, product.Units, problem);
      break;
    case KORImportFormat::Iges:
      product.Format = "IGES";
      read = ReadIges(path, document, progress, product.Units, problem);
      break;
    case KORImportFormat::BRep:
      product.Format = "B-rep";
      product.Units = "as written (a B-rep file has no unit; taken as millimetres)";
      read = ReadBRep(path, document, progress, problem);
      break;
    case KORImportFormat::Gltf:
    case KORImportFormat::Glb: {
      product.Format = format == KORImportFormat::Glb ? "glTF 2.0 (binary)" : "glTF 2.0";
      product.Units = "in millimetres (glTF's metres converted, its Y up turned to Z up)";
      brep = false;
      read = ReadGltf(path, format == KORImportFormat::Glb, document, progress, problem);
      break;
    }
    case KORImportFormat::Obj: {
      product.Format = "OBJ";
      product.Units = "as written (OBJ has no unit)";
      brep = false;
      RWObj_CafReader reader;
      read = ReadMeshFile(reader, path, document, progress, "OBJ", problem);
      break;
    }
    default:
      problem = "korhost does not read this kind of file";
      return false;
  }
  if (!read) return false;
  if (!KORImportXcafStructure(document, brep, options, progress, product.Draft, problem)) return false;
  // A B-rep file holds no names: what the document shows are the kernel's own labels.
  if (format == KORImportFormat::BRep) {
    // The labels are cleared so that naming sees these entries as nameless. Wrappers go next: a
    // compound around one unmoved solid is dropped, and the solid becomes the root, named by the
    // file itself.
    for (KORPLMDraftReference& reference : product.Draft.References) reference.Name.clear();
    for (KORPLMDraftInstance& instance : product.Draft.Instances) instance.Name.clear();
    KORImportDropWrappers(product.Draft);
  }
  return true;
}

}  // namespace

bool KORImportRead(const std::string& path, KORImportFormat format, const KORImportOptions& options,
                   KORImportedProduct& product, std::string& problem) {
  // Starts from an empty result, so nothing of an earlier import with the same objects remains.
  product = {};
  problem.clear();
  // The kernel's messages go nowhere: korhost tells what matters in its own words.
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
  // Without a host to tell, the figures are only kept.
  KORImportProgress untold(-1, path);
  // The stand-by object is declared outside the try block and outlives the readers, which hold
  // ranges and handlers that point into it. With a descriptor of -1 it starts no thread.
  KORImportProgress& progress = options.Progress ? *options.Progress : untold;
  bool read = false;
  // Exceptions end here and become a text in problem, so a damaged file is told to the caller like
  // any other refusal. The kernel's own failures are caught apart to say who gave up.
  try {
    if (format == KORImportFormat::Ply || format == KORImportFormat::ThreeMf) {
      read = KORImportReadWithMeshLibrary(path, format, progress, product, problem);
      if (read) KORImportDropWrappers(product.Draft);
    }
    else
      read = ReadWithKernel(path, format, options, progress, product, problem);
  } catch (const Standard_Failure& failure) {
    problem = std::string("the CAD kernel stopped reading this ") + KORImportFormatName(format) + " file (" +
              failure.GetMessageString() + "): it is damaged or cut short";
    read = false;
  } catch (const std::exception& failure) {
    problem = std::string("reading this ") + KORImportFormatName(format) + " file failed (" + failure.what() + ")";
    read = false;
  }
  if (!read) {
    // A reader may have filled in format, units or part of the draft before it failed; none of
    // that is handed on.
    product = {};
    return false;
  }
  // Counts the triangles of references, not of instances, so a part placed ten times counts once.
  // That is enough here, as only a total of zero matters.
  std::size_t triangles = 0;
  for (const KORPLMDraftReference& reference : product.Draft.References)
    if (reference.Mesh) triangles += reference.Mesh->TriangleCount();
  if (triangles == 0) {
    problem = std::string("this ") + KORImportFormatName(format) +
              " file holds no surface to share (not one triangle): it is empty, damaged or cut short";
    product = {};
    return false;
  }
  // Comes last because the names depend on the final positions and on the number of roots. A
  // single nameless root in 'a.brep' is called 'a.brep'; two of them are 'a.brep part 1' and
  // 'a.brep part 2'.
  KORImportNameUnnamed(product.Draft, FileName(path));
  return true;
}
