#pragma once

// VELTO_ADDRESS_SANITIZER is defined when this unit is built with
// AddressSanitizer: GCC says so with a macro, Clang 14 only through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VELTO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_ADDRESS_SANITIZER 1
#endif
#endif
