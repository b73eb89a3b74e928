/*
 * Carries one event to a controller: the id, the arguments and the sending component are set at
 * construction and only read afterwards.
 */
#include <LUMPublishCommon/platform/KORCAfrComponentControllerArg.h>

struct KORCAfrComponentControllerArg::Impl {
  KORString eventId;
  KORListValKORBaseUnknown_var arguments;
  // No reference is taken, so the source must outlive this object.
  // KORCAfrFrameComponent::SendEvent holds itself for that while the controller runs.
  KORICAfrComponent* source;
};

KORCAfrComponentControllerArg::KORCAfrComponentControllerArg(const KORString& eventId,
                                                             const KORListValKORBaseUnknown_var& arguments,
                                                             KORICAfrComponent* source)
    : _Impl(new Impl{eventId, arguments, source}) {}

KORCAfrComponentControllerArg::~KORCAfrComponentControllerArg() { delete _Impl; }

KORString KORCAfrComponentControllerArg::GetEventID() const { return _Impl->eventId; }
KORListValKORBaseUnknown_var KORCAfrComponentControllerArg::GetEventArguments() const { return _Impl->arguments; }
KORICAfrComponent* KORCAfrComponentControllerArg::GetSourceComponent() const { return _Impl->source; }
