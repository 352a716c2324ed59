// The overlay calls: the host's object references point into the caller's descriptions.
#include <cstddef>

#include "api/engine.h"
#include "api/zqi.h"

namespace zq::api {

namespace {

// The caller's layout: two 255-byte names, each followed by a byte of padding before a u32.
static_assert(offsetof(ZQObjectReference, type) == 256 &&
              offsetof(ZQObjectReference, secondName) == 260 &&
              offsetof(ZQObjectReference, id) == 516 && sizeof(ZQObjectReference) == 528);

char *EmptyText() {
  static char empty[1] = "";
  return empty;
}

// The record's names point into the caller's reference; a null reference stays zero.
template <class Ref>
void PointInto(Ref &ref, const ZQObjectReference *object) {
  if (object == nullptr) return;
  ref.name = const_cast<char *>(object->name);
  ref.objectType = object->type;
  ref.secondName = const_cast<char *>(object->secondName);
  ref.id = object->id;
  if constexpr (requires { ref.numberA; }) {
    ref.numberA = object->firstExtra;
    ref.numberB = object->secondExtra;
  }
}

constexpr ReplyMember kCreateOverlayReply[] = {
    ZQ_REPLY_MEMBER(ZQCreateOverlayReturn, name, reply::Text),
    ZQ_REPLY_MEMBER(ZQCreateOverlayReturn, status, reply::Status),
};
constexpr ReplyMember kCreateOverlayFromObjectReply[] = {
    ZQ_REPLY_MEMBER(ZQCreateOverlayFromObjectReturn, name, reply::Text),
    ZQ_REPLY_MEMBER(ZQCreateOverlayFromObjectReturn, status, reply::Status),
};

template <class Args, class Result>
struct Overlay : Operation<Args, Result> {
  const char *text = nullptr;
  uint32_t *newId = nullptr;

  // The id is written back on success: without a place for it the host is not asked.
  Stop Check(Frame &frame) {
    if (newId == nullptr) return frame.Error(105);
    return {};
  }
  void FillText() { this->args.text = text != nullptr ? const_cast<char *>(text) : EmptyText(); }
  Stop HandOver(Frame &) {
    *newId = static_cast<uint32_t>(this->result.id);
    return {};
  }
};

struct CreateOverlayOp : Overlay<ZQCreateOverlayArgs, ZQCreateOverlayReturn> {
  static constexpr Op kId = Op::CreateOverlay;
  static constexpr const auto &kReply = kCreateOverlayReply;
  const ZQObjectReference *object = nullptr;

  Stop Prepare(Frame &) {
    PointInto(args.object, object);
    FillText();
    return {};
  }
};

struct CreateOverlayFromObjectOp
    : Overlay<ZQCreateOverlayFromObjectArgs, ZQCreateOverlayFromObjectReturn> {
  static constexpr Op kId = Op::CreateOverlayFromObject;
  static constexpr const auto &kReply = kCreateOverlayFromObjectReply;
  const ZQObjectReference *first = nullptr;
  const ZQObjectReference *second = nullptr;

  Stop Prepare(Frame &) {
    PointInto(args.first, first);
    PointInto(args.second, second);
    FillText();
    return {};
  }
};

}  // namespace

}  // namespace zq::api

using namespace zq::api;

extern "C" {

uint32_t ZQICreateOverlay(ZQCallContext *context, const ZQObjectReference *object,
                          const char *text, void *name, uint32_t *newId, ZQStatusList *status) {
  (void)name;
  CreateOverlayOp op;
  op.object = object;
  op.text = text;
  op.newId = newId;
  return HostCall(op, context, status);
}

uint32_t ZQICreateOverlayFromObject(ZQCallContext *context, const ZQObjectReference *first,
                                    const ZQObjectReference *second, const char *text,
                                    void *name, uint32_t *newId, ZQStatusList *status) {
  (void)name;
  CreateOverlayFromObjectOp op;
  op.first = first;
  op.second = second;
  op.text = text;
  op.newId = newId;
  return HostCall(op, context, status);
}

}  // extern "C"
