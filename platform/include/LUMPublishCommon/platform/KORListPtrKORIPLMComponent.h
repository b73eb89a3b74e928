#pragma once
#include "KORIPLMComponent.h"
#include "KORListPtr.h"

using KORListPtrKORIPLMComponent = KORListPtr<KORIPLMComponent>;
