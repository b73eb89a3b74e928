/*
 * Wraps a yes-or-no test; a condition given an empty test does not hold.
 */
#include <LUMPublishCommon/platform/KORStateCondition.h>

KORStateCondition::KORStateCondition(std::function<bool()> test) : _Test(std::move(test)) {}
KORStateCondition::~KORStateCondition() = default;
bool KORStateCondition::Holds() const { return _Test && _Test(); }
