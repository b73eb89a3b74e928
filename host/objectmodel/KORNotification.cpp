/*
 * Defines the notification's constructor and destructor, both with default behaviour.
 */
#include <LUMPublishCommon/platform/KORNotification.h>

KORNotification::KORNotification() = default;
KORNotification::~KORNotification() = default;
