/*
 * Wraps a callable as a transition's action; an empty one answers false.
 */
#include <LUMPublishCommon/platform/KORDiaAction.h>

KORDiaAction::KORDiaAction(std::function<bool()> run) : _Run(std::move(run)) {}
KORDiaAction::~KORDiaAction() = default;
bool KORDiaAction::Run() const { return _Run && _Run(); }
