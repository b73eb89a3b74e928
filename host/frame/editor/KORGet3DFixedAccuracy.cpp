#include <LUMPublishCommon/platform/KORGet3DFixedAccuracy.h>

#include "host/frame/editor/KORFrmAccuracyControls.h"

namespace {
// Model units (millimetres); the frame's default tessellation tolerance.
constexpr float DefaultAccuracy = 0.1f;
float accuracy = DefaultAccuracy;
}  // namespace

float KORGet3DFixedAccuracy() { return accuracy; }

void KORFrmSetFixedAccuracy(float value) { accuracy = value > 0 ? value : DefaultAccuracy; }
