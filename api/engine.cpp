// The parts of the call frame that do not depend on an operation's records.
#include "api/engine.h"

#include <cstdio>
#include <cstdlib>

#include "common/alloc.h"

namespace zq::api {

uint32_t Frame::Add(uint32_t severity, uint32_t number, const char *detail) const {
  return static_cast<uint32_t>(AddStatus(status_, severity, number, detail));
}

uint32_t Frame::Severity() const {
  return status_->count != 0 && status_->entries != nullptr ? status_->entries[0].severity : 0;
}

rpc_ctx *Frame::Rpc() const {
  return rpc_get_thread_ctx();
}

namespace engine {

uint32_t CallHost(const Row &row, void *args, void *result) {
  if (row.Notifies()) NotifyBegin(row.op);
  uint32_t answer = 0;
  if (row.TwoArguments()) {
    if (auto service = HostEntry<ZQHostService>(row.slot)) answer = service(args, result);
  } else {
    if (auto procedure = HostEntry<ZQHostProcedure>(row.slot)) {
      answer = procedure(args, result, nullptr);
    }
  }
  if (row.Notifies()) NotifyEnd();
  return answer;
}

uint32_t Refuse(const Frame &frame) {
  char detail[128];
  std::snprintf(detail, sizeof detail, "%s - Cache Changing call from a Non-Admin thread",
                frame.row().RefusalName());
  return frame.Error(9905, detail);
}

void Merge(const Frame &frame, ZQStatusList *reply) {
  // An empty reply changes nothing; whatever array it may hold goes with the reply's release.
  if (reply->count == 0) return;
  MergeStatusLists(reply, frame.status(), frame.status());
}

void Echo(const Row &row, ZQCallContext *context, const ZQCallContextRecord &echo) {
  context->firstWord = echo.firstNumber;
  if (row.EchoWords() == 2) context->secondWord = static_cast<uint32_t>(echo.time);
}

}  // namespace engine

void ReleaseReply(ReplyTable table, void *result) {
  for (const ReplyMember &m : table) m.release(static_cast<char *>(result) + m.offset);
}

namespace reply {

void ReleaseText(void *member) {
  char **text = static_cast<char **>(member);
  std::free(*text);
  *text = nullptr;
}

void ReleaseCountedText(void *member) {
  auto *text = static_cast<ZQCountedString *>(member);
  std::free(text->bytes);
  text->bytes = nullptr;
  text->length = 0;
}

void ReleaseStatus(void *member) {
  auto *list = static_cast<ZQStatusList *>(member);
  if (list->count == 0 && list->entries == nullptr) return;  // merged, or the host sent none
  FreeStatusList(list, 0);
}

void ReleaseHostNames(void *member) {
  FreeCountedStringList(static_cast<ZQCountedStringList *>(member), 0);
}

void RunCodecFree(xdrproc_t codec, void *member) {
  rpc_xdr_free(rpc_get_thread_ctx(), codec, member);
}

}  // namespace reply

}  // namespace zq::api
