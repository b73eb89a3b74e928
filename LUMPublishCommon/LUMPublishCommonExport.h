#pragma once
/// @file
/// The export mark of the module's classes.

/// Marks a class or function of the module that other modules call or derive from: visible
/// outside the library.
#define ExportedByLUMPublishCommon __attribute__((visibility("default")))
