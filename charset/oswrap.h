/* Thin wrappers over the C library's mutexes, thread keys, host look-up and time functions. Time
 * values cross these interfaces as 32-bit signed seconds: every wrapper that produces one passes
 * it through ClampTime32, which maps what does not fit to -1. */
#ifndef ZQ_CHARSET_OSWRAP_H
#define ZQ_CHARSET_OSWRAP_H

#include <netdb.h>
#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

/* The current time as TimeOfDay32 gives it. */
typedef struct TimeVal32 {
  int32_t seconds;
  int32_t microseconds;
} TimeVal32;

/* The C library's result each (0 or an error number). */
ZQ_EXPORT int MutexInit(pthread_mutex_t *mutex);
ZQ_EXPORT int MutexLock(pthread_mutex_t *mutex);
ZQ_EXPORT int MutexUnlock(pthread_mutex_t *mutex);
ZQ_EXPORT int MutexDestroy(pthread_mutex_t *mutex);

/* Keys have no release function: a thread's value is the caller's to release. */
ZQ_EXPORT int ThreadKeyCreate(pthread_key_t *key);
ZQ_EXPORT void *ThreadKeyGet(pthread_key_t key);
ZQ_EXPORT int ThreadKeySet(pthread_key_t key, const void *value);
ZQ_EXPORT int ThreadKeyDelete(pthread_key_t key);

/* Reentrant look-ups into the caller's entry and buffer (the entry's texts and addresses point
 * into the buffer). The look-up error is set to 0 first, then to the resolver's error (a netdb.h
 * code: HOST_NOT_FOUND, TRY_AGAIN, NO_RECOVERY, NO_DATA, or NETDB_INTERNAL with errno, ERANGE
 * when the buffer is too small). Return the entry, or null when there is none. */
ZQ_EXPORT struct hostent *HostByName(const char *name, struct hostent *entry, char *buffer,
                                     int bufferSize, int *error);
ZQ_EXPORT struct hostent *HostByAddress(const void *address, int length, int family,
                                        struct hostent *entry, char *buffer, int bufferSize,
                                        int *error);
/* The dotted IPv4 text of the name's first address, or null. The text lies in the C library's
 * buffer for inet_ntoa (one per thread) and is overwritten by the next such call. */
ZQ_EXPORT char *HostAddressText(const char *name);

/* Outputs hold at least 26 bytes; they are emptied first. Return the output, or null. */
ZQ_EXPORT char *AscTimeText(const struct tm *time, char *output);
ZQ_EXPORT char *CTime32Text(const int32_t *time, char *output);

/* Convert into the caller's record; on failure the record is zeroed and null returned. */
ZQ_EXPORT struct tm *GmTime32(const int32_t *time, struct tm *result);
ZQ_EXPORT struct tm *LocalTime32(const int32_t *time, struct tm *result);

/* Each returns the clamped value and stores it through the output pointer when that is non-null. */
ZQ_EXPORT int32_t MakeTime32(int32_t *output, struct tm *time);
ZQ_EXPORT int32_t Time32(int32_t *output);
ZQ_EXPORT int32_t ClampTime32(int32_t *output, time_t value);
/* gettimeofday's result; the seconds are clamped. */
ZQ_EXPORT int TimeOfDay32(TimeVal32 *now);

ZQ_END_DECLS

#endif
