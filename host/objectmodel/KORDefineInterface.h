#pragma once
#include <LUMPublishCommon/platform/KORBaseUnknown.h>

// Defines an interface's identifier and the static members that answer it and its name, in
// the one file of its area that lists its interfaces.
#define KOR_DEFINE_INTERFACE(Name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)   \
  const IID IID_##Name = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};          \
  const IID& Name::ClassId() { return IID_##Name; }                               \
  const char* Name::ClassName() { return #Name; }
