#pragma once
#include <LUMPublishCommon/LUMPublishCommonExport.h>
#include <LUMPublishCommon/platform/KORTrace.h>

/// @file
/// The module's trace channel.

/// @brief The module's trace channel "KORLUMQoloTrace", made when the module is loaded.
///
/// It writes only when switched on: with the setting `KOR_TRACE=KORLUMQoloTrace` (or `all`), every
/// web-service client (KORLUMQoLoServices) writes on it what it sends (the request line, its header
/// lines with the session token shown as "***", a summary of its body without the file's bytes)
/// and what it gets back (the status, the answer's headers it reads, the start of the body), one
/// line each, on the host's standard error. Other modules may write their own lines on it.
extern ExportedByLUMPublishCommon KORTrace KORLUMQoloTrace;
