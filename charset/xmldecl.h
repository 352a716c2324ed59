/* The encoding declaration of XML texts, read and rewritten, and the code-and-number list in
 * backslash-separated text. */
#ifndef ZQ_CHARSET_XMLDECL_H
#define ZQ_CHARSET_XMLDECL_H

#include <stdint.h>

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

#define ZQ_XML_ENCODING_SIZE 326 /* output of GetXmlDeclEncoding: 325 bytes and the NUL */

ZQ_EXPORT const char *SkipUtf8Bom(const char *text);
ZQ_EXPORT const char *SkipBlanks(const char *text);

/* The value of the declaration's encoding attribute, or the empty text; output holds
 * ZQ_XML_ENCODING_SIZE bytes. */
ZQ_EXPORT void GetXmlDeclEncoding(const char *text, char *output);

/* *result: a new copy of the text (caller frees) whose declaration names the charset, or null
 * when the declaration in the first 79 bytes has not the form encoding="..." followed by "?>",
 * when the charset has no XML name, or when memory runs out. */
ZQ_EXPORT void RewriteXmlDeclEncoding(const char *text, uint32_t charset, char **result);

typedef struct CodeNumberEntry {
  char code[4]; /* at most 3 bytes and a NUL */
  int32_t number;
} CodeNumberEntry;

typedef struct CodeNumberList {
  uint32_t count;
  CodeNumberEntry *entries;
} CodeNumberList;

/* Writes the list at *position of a buffer of bufferSize bytes (the whole buffer is cleared
 * first) and advances *position; 0, or -3 when it does not fit. */
ZQ_EXPORT int WriteBackslashList(const CodeNumberList *list, uint32_t *position,
                                 uint32_t bufferSize, char *buffer);
/* 0, 402 for a text without a backslash, 300 without memory; list->entries is the caller's to
 * free. */
ZQ_EXPORT int ParseBackslashList(const char *text, CodeNumberList *list);

ZQ_END_DECLS

#endif
