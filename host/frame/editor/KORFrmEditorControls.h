#pragma once
#include <LUMPublishCommon/platform/KORPlatformExport.h>

class KORFrmEditor;

// Makes an editor the current one (the frame holds a reference); null: no current editor.
ExportedByKORPlatform void KORFrmSetCurrentEditor(KORFrmEditor* editor);
