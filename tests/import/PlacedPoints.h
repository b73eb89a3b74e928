#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "host/plm/KORPLMProductDraft.h"

// Every vertex of a product put where its instances place it, from each root down, and what
// the points span: to compare a reading with another of the same model.
struct PlacedPoints {
  std::vector<std::array<double, 3>> Points;
  std::array<double, 3> Low{}, High{}, Mean{};

  static PlacedPoints Of(const KORPLMProductDraft& draft);
  void Add(double x, double y, double z) { Points.push_back({x, y, z}); }
  void Finish();  // Low, High and Mean from Points
};

// Six times the volume a closed mesh encloses: positive when its triangles face out (their corners
// counter-clockwise seen from outside), negative when they face in.
double SixTimesVolume(const std::vector<float>& positions, const std::vector<std::uint32_t>& indices);
