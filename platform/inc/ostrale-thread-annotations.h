// Which lock guards which data, said so that clang's -Wthread-safety can
// check it; with other compilers every macro expands to nothing.
#ifndef OSTRALE_THREAD_ANNOTATIONS_H
#define OSTRALE_THREAD_ANNOTATIONS_H

#if defined(__clang__)
#define OSTRALE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define OSTRALE_THREAD_ANNOTATION(x)
#endif

// A class whose objects are locks.
#define OSTRALE_CAPABILITY(name) OSTRALE_THREAD_ANNOTATION(capability(name))
// A class that holds a lock for its own lifetime.
#define OSTRALE_SCOPED_CAPABILITY OSTRALE_THREAD_ANNOTATION(scoped_lockable)
// Data read or written only while the lock is held.
#define OSTRALE_GUARDED_BY(l) OSTRALE_THREAD_ANNOTATION(guarded_by(l))
// A function its callers call holding the lock (for reading at least).
#define OSTRALE_REQUIRES(...) OSTRALE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define OSTRALE_REQUIRES_SHARED(...) OSTRALE_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
// A function that takes or frees the lock.
#define OSTRALE_ACQUIRE(...) OSTRALE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define OSTRALE_ACQUIRE_SHARED(...) OSTRALE_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define OSTRALE_RELEASE(...) OSTRALE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function the check leaves alone, because its safety rests on something
// it cannot see (say, nothing else running meanwhile).
#define OSTRALE_NO_THREAD_SAFETY_ANALYSIS OSTRALE_THREAD_ANNOTATION(no_thread_safety_analysis)

#endif
