// The pieces of the call frame: the thread's RPC context, the call-context record, the server
// charset and the host-form text lists.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "api/frame.h"
#include "api/host.h"
#include "charset/charset.h"
#include "common/alloc.h"

namespace zq::api {

namespace {

// Every thread that finds it unknown asks the host and stores what it derives: all compute the
// same value, so relaxed order is enough.
std::atomic<uint32_t> gServerCharset{kCharsetUnknown};

// The context this thread was given by EnsureThreadXdrContext, released when the thread ends
// unless something else has since become the thread's context.
struct ThreadContext {
  rpc_ctx *made = nullptr;
  ~ThreadContext() {
    if (made == nullptr || rpc_get_thread_ctx() != made) return;
    rpc_set_thread_ctx(nullptr);
    rpc_ctx_destroy(made);
  }
};
thread_local ThreadContext gThreadContext;

}  // namespace

CharsetNumber CharsetNumberForServerName(const char *name) {
  // The family names win over the exact name the server gave ("EUC-KR" counts as "EUC").
  for (const char *family : {"EUC", "SJIS", "UTF-8"}) {
    if (CharsetStrStr(name, family) != nullptr) return CharsetNumberFromName(family);
  }
  return CharsetNumberFromName(name);
}

void ReleaseCharsetReply(ZQGetServerInfoReturn *reply) {
  rpc_ctx *context = rpc_get_thread_ctx();
  rpc_xdr_free(context, reinterpret_cast<xdrproc_t>(xdr_ZQServerInfoList), &reply->items);
  FreeStatusList(&reply->status, 0);
}

uint32_t ServerCharsetNumber() {
  return gServerCharset.load(std::memory_order_relaxed);
}

void StoreServerCharset(uint32_t number) {
  gServerCharset.store(number, std::memory_order_relaxed);
}

bool TerminateCountedText(ZQCountedString *text) {
  if (text->bytes == nullptr) return true;
  if (text->length != 0 && text->bytes[text->length - 1] == '\0') return true;
  auto *grown = static_cast<char *>(zq_realloc(text->bytes, size_t{text->length} + 1));
  if (grown == nullptr) return false;
  grown[text->length] = '\0';
  text->bytes = grown;
  return true;
}

}  // namespace zq::api

using namespace zq::api;

extern "C" {

void *XdrContextMalloc(size_t size, void *, rpc_ctx *) {
  return size == 0 ? nullptr : zq_malloc(size);
}

void XdrContextFree(void *block, void *, rpc_ctx *) {
  if (block != nullptr) zq_free(block);
}

void EnsureThreadXdrContext(void) {
  if (rpc_get_thread_ctx() != nullptr) return;
  rpc_ctx *made = rpc_ctx_create(nullptr, XdrContextMalloc, XdrContextFree, nullptr, nullptr,
                                 nullptr, 0, 0, 0, 0, 0);
  rpc_set_thread_ctx(made);
  if (made != nullptr) gThreadContext.made = made;
}

int FillCallContextRecord(ZQCallContextRecord *record, const ZQCallContext *context) {
  if (record == nullptr || context == nullptr) return 233;
  ZeroRecord(record);
  FillZeroedContextRecord(record, context);
  return 0;
}

}  // extern "C"

void zq::api::FillZeroedContextRecord(ZQCallContextRecord *record, const ZQCallContext *context) {
  record->firstNumber = context->firstWord;
  record->time = static_cast<ZQTimestamp>(context->secondWord);
  record->firstName = context->firstText;
  record->secondName = context->secondText;
  record->byteList.type = context->bytes.type;
  record->byteList.bytes.count = context->bytes.bytes.count;
  if (context->bytes.bytes.count != 0) record->byteList.bytes.bytes = context->bytes.bytes.bytes;
  record->thirdName = context->thirdText;
  // The record's six texts point into the caller's arrays; empty arrays stay null.
  auto name = [](const char *array) { return array[0] != '\0' ? const_cast<char *>(array) : nullptr; };
  record->strings.textA = name(context->nameA);
  record->strings.textB = name(context->nameB);
  record->strings.textC = name(context->nameC);
  record->strings.textD = name(context->nameD);
  record->strings.textE = name(context->nameE);
  record->strings.textF = name(context->nameF);
  record->numberA = static_cast<uint32_t>(context->values[0]);
  record->numberB = static_cast<uint32_t>(context->values[1]);
  record->numberC = static_cast<uint32_t>(context->values[2]);
  record->numberD = static_cast<uint32_t>(context->values[3]);
  record->properties = context->properties;
  record->secondTime = static_cast<ZQTimestamp>(context->lastValues[0]);
  record->numberE = context->lastValues[1];
  record->numberF = context->lastValues[2];
  record->numberG = context->lastValues[3];
  if (ServerCharsetNumber() == kCharsetUnknown) QueryServerCharset();
  SendInterfaceVersion();
}

extern "C" {

void QueryServerCharset(void) {
  SendInterfaceVersion();
  uint32_t item = kCharsetItem;
  // The query's own context stays zero: no caller's context goes with it.
  ZQGetServerInfoArgs args;
  ZQGetServerInfoReturn reply;
  ZeroRecord(&args);
  ZeroRecord(&reply);
  args.requests = ZQServerInfoRequestList{1, &item};
  NotifyBegin(kServerInfoOperation);
  uint32_t answer = 0;
  if (auto procedure = HostEntry<ZQHostProcedure>(slot::kServerInfo)) {
    answer = procedure(&args, &reply, nullptr);
  }
  NotifyEnd();
  if (answer == 0) {
    // Nothing the host left in a failed reply is read, but all of it is released.
    ReleaseCharsetReply(&reply);
    return;
  }
  char name[kCharsetTextBytes + 1] = {};
  const ZQServerInfoList &info = reply.items;
  if (info.count != 0 && info.items != nullptr && info.items[0].value.kind == kTextValue &&
      info.items[0].value.u.text != nullptr) {
    CharsetSafeCopy(name, info.items[0].value.u.text, kCharsetTextBytes);
    name[kCharsetTextBytes] = '\0';
  }
  ReleaseCharsetReply(&reply);
  StoreServerCharset(static_cast<uint32_t>(CharsetNumberForServerName(name)));
}

uint32_t ZQIGetServerCharSet(ZQCallContext *, char *charsetName, ZQStatusList *) {
  EnsureThreadXdrContext();
  if (ServerCharsetNumber() == kCharsetUnknown) QueryServerCharset();
  CharsetNameFromNumber(ServerCharsetNumber(), charsetName);
  return 0;
}

int CountedStringListToTextList(ZQTextList *texts, ZQCountedStringList *list) {
  if (texts == nullptr) {
    FreeCountedStringList(list, 0);
    return 0;
  }
  texts->count = 0;
  texts->items = nullptr;
  if (list == nullptr) return 0;
  if (list->count != 0 && list->items != nullptr) {
    bool terminated = true;
    for (uint32_t i = 0; i < list->count && terminated; ++i) {
      terminated = zq::api::TerminateCountedText(&list->items[i]);
    }
    auto **array =
        terminated ? static_cast<char **>(zq_calloc(list->count, sizeof(char *))) : nullptr;
    if (array == nullptr) {
      FreeCountedStringList(list, 0);
      return 300;
    }
    for (uint32_t i = 0; i < list->count; ++i) {
      array[i] = list->items[i].bytes;
      list->items[i].bytes = nullptr;
      list->items[i].length = 0;
    }
    texts->items = array;
    texts->count = list->count;
  }
  std::free(list->items);
  list->items = nullptr;
  list->count = 0;
  return 0;
}

}  // extern "C"
