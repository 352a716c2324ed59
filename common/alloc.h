/* The library's one allocation seam. Every allocation of the library goes through these calls so
 * that tests can make the k-th one fail; what they return is released with free(). Hidden. */
#ifndef ZQ_COMMON_ALLOC_H
#define ZQ_COMMON_ALLOC_H

#include <stddef.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

void *zq_malloc(size_t size);
void *zq_calloc(size_t count, size_t size);
void *zq_realloc(void *block, size_t size);
char *zq_strdup(const char *text);
char *zq_strndup(const char *text, size_t max);
/* Releases need no seam: written in place, a release costs what free() costs. */
static inline void zq_free(void *block) { free(block); }

/* Test control: after zq_alloc_fail_nth(k) with k > 0, the k-th allocation from now fails (once);
 * k = 0 disarms. zq_alloc_failed() tells whether the armed failure has happened;
 * zq_alloc_calls() counts the allocations since the last zq_alloc_fail_nth. */
void zq_alloc_fail_nth(long k);
int zq_alloc_failed(void);
long zq_alloc_calls(void);

#ifdef __cplusplus
}
#endif

#endif
