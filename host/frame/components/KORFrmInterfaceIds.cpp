// Identifiers and names of the frame's interfaces.
#include <LUMPublishCommon/platform/KORICAfrComponent.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORICAfrProperty.h>
#include <LUMPublishCommon/platform/KORICAfrUrlViewer.h>

// Defines one interface's id constant and the two functions that answer its id and name. The `##`
// joins tokens and `#` makes a string, so KORICAfrProperty yields IID_KORICAfrProperty and
// "KORICAfrProperty".
#define KOR_DEFINE_INTERFACE(Name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)   \
  const IID IID_##Name = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};          \
  const IID& Name::ClassId() { return IID_##Name; }                               \
  const char* Name::ClassName() { return #Name; }

// Modules ask for interfaces by these values. After changing one, queries from a module built with
// the old value no longer match.
KOR_DEFINE_INTERFACE(KORICAfrComponent, 0xefd1030c, 0x5720, 0x44d4, 0xaa, 0xce, 0x7e, 0x2a, 0x38, 0x0a, 0x1a, 0xa2)
KOR_DEFINE_INTERFACE(KORICAfrComponentController, 0xe467b870, 0xb6d4, 0x4e64, 0xb8, 0xec, 0x8f, 0x17, 0xd8, 0x99, 0x73, 0x35)
KOR_DEFINE_INTERFACE(KORICAfrUrlViewer, 0xfbfa2626, 0x4315, 0x4a7e, 0xbf, 0xd3, 0x9f, 0x87, 0xde, 0x07, 0xb5, 0xde)
KOR_DEFINE_INTERFACE(KORICAfrProperty, 0x47369d2b, 0x2f24, 0x4dca, 0xac, 0x0d, 0x97, 0xc9, 0xcb, 0x1b, 0x1a, 0x04)
