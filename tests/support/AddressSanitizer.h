#pragma once

// True in a build with the address sanitizer, whichever compiler made it: GCC defines
// __SANITIZE_ADDRESS__, clang answers __has_feature(address_sanitizer) instead.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizerBuild = true;
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif
