/*
 * Turns an exported file into plain values that tests can compare. Read parses the XML and fills
 * the roots in file order and the references by id, while CountNumbers counts what the mesh texts
 * really hold, apart from the counts their attributes declare.
 */
#pragma once
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

// Reads back a product-structure file: roots, references with their instances and mesh sizes.
struct KvmdFile {
  struct Reference {
    std::string Name, Type;
    std::vector<std::string> InstanceTargets;
    long long Vertices = -1, Triangles = -1;  // -1: no mesh
    std::size_t PositionNumbers = 0, IndexNumbers = 0;
    std::map<std::string, std::string> Attributes;
  };
  // Stays false when the XML does not parse or the root element or its format is not the expected
  // one, so tests check it before the rest.
  bool Loaded = false;
  std::vector<std::string> Roots;
  std::map<std::string, Reference> References;

  // Stops at the first text that is not a number and returns the count up to there; empty text
  // gives 0.
  static std::size_t CountNumbers(const char* text) {
    std::istringstream in(text);
    std::size_t n = 0;
    double value;
    while (in >> value) ++n;
    return n;
  }

  static KvmdFile Read(const std::string& path) {
    KvmdFile file;
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return file;
    pugi::xml_node root = doc.child("ProductStructure");
    file.Loaded = root && std::string(root.attribute("format").value()) == "kvmd-xml";
    for (pugi::xml_node r : root.child("Roots").children("Root")) file.Roots.push_back(r.attribute("reference").value());
    for (pugi::xml_node node : root.children("Reference")) {
      // A repeated id lands in the same entry, so its instance targets would add up instead of
      // replacing the earlier ones.
      Reference& ref = file.References[node.attribute("id").value()];
      ref.Name = node.attribute("name").value();
      ref.Type = node.attribute("type").value();
      for (pugi::xml_node i : node.children("Instance")) ref.InstanceTargets.push_back(i.attribute("reference").value());
      for (pugi::xml_node a : node.children("Attribute")) ref.Attributes[a.attribute("name").value()] = a.attribute("value").value();
      if (pugi::xml_node mesh = node.child("Mesh")) {
        ref.Vertices = mesh.attribute("vertices").as_llong();
        ref.Triangles = mesh.attribute("triangles").as_llong();
        ref.PositionNumbers = CountNumbers(mesh.child_value("Positions"));
        ref.IndexNumbers = CountNumbers(mesh.child_value("Triangles"));
      }
    }
    return file;
  }
};
