#pragma once
#include "KORFrmWindow.h"
#include "KORListPtr.h"

using KORListPtrKORFrmWindow = KORListPtr<KORFrmWindow>;
