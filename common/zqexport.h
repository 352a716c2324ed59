/* Linkage of the library's public C interface. */
#ifndef ZQ_COMMON_ZQEXPORT_H
#define ZQ_COMMON_ZQEXPORT_H

#define ZQ_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#define ZQ_BEGIN_DECLS extern "C" {
#define ZQ_END_DECLS }
#else
#define ZQ_BEGIN_DECLS
#define ZQ_END_DECLS
#endif

#endif
