#pragma once
#include <nlohmann/json.hpp>

#include <LUMPublishCommon/platform/KOROmxAny.h>

// A discarded value stands for the empty (default-constructed) KOROmxAny.
struct KOROmxAny::Impl {
  nlohmann::json value = nlohmann::json(nlohmann::json::value_t::discarded);
};
