// What the build's sanitizers change about a test.
#pragma once

namespace cwtest {

// The address sanitizer aborts on impossible allocations instead of
// returning null, so tests of that failure only run in plain builds (gcc
// says so by __SANITIZE_ADDRESS__, clang by __has_feature). The macro is
// for code that cannot be compiled in such builds.
#if defined(__SANITIZE_ADDRESS__)
#define CW_HUGE_ALLOCATIONS_FAIL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CW_HUGE_ALLOCATIONS_FAIL 0
#else
#define CW_HUGE_ALLOCATIONS_FAIL 1
#endif
#else
#define CW_HUGE_ALLOCATIONS_FAIL 1
#endif
constexpr bool kHugeAllocationsFail = CW_HUGE_ALLOCATIONS_FAIL;

// Sanitized builds run several times slower: the biggest fixtures shrink
// there.
constexpr bool kSanitized = !kHugeAllocationsFail;

}  // namespace cwtest
