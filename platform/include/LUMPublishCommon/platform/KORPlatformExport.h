#pragma once
/// @file
/// The export mark of the host library.

/// Marks a class or function of the host platform library that modules link against.
#define ExportedByKORPlatform __attribute__((visibility("default")))
