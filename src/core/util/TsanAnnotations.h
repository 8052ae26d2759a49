#pragma once

// Marks a hand-over between threads that happens inside a library the thread sanitizer does
// not see (Qt is not built with it): its queues and locks order our threads, but the
// sanitizer would report the data handed over as a race. The sender calls
// tsanReleaseTo(token) just before the hand-over, the receiver tsanAcquireFrom(token) before
// it touches what it was handed; token is any address both sides know for this hand-over
// (the handed-over object itself is best: its lifetime bounds the pairing). Without the
// sanitizer both compile to nothing.

#if defined(__SANITIZE_THREAD__)
#define PL_TSAN_ENABLED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PL_TSAN_ENABLED 1
#endif
#endif

#ifdef PL_TSAN_ENABLED
extern "C" {
void __tsan_acquire(void* addr);
void __tsan_release(void* addr);
}
#endif

namespace pl::util {

inline void tsanReleaseTo([[maybe_unused]] const void* token)
{
#ifdef PL_TSAN_ENABLED
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void tsanAcquireFrom([[maybe_unused]] const void* token)
{
#ifdef PL_TSAN_ENABLED
    __tsan_acquire(const_cast<void*>(token));
#endif
}

}  // namespace pl::util
