// Whether the tests run under a sanitizer (AddressSanitizer, ThreadSanitizer), where the slowest of
// them take fewer cases: the same checks, on fewer earths or stations.
#pragma once

namespace ss::testing {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace ss::testing
