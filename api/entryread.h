// The read of one entry's values, which the entry read and the workflow's own read share on their
// own records. Internal.
#ifndef ZQ_API_ENTRYREAD_H
#define ZQ_API_ENTRYREAD_H

#include "api/engine.h"
#include "api/handover.h"
#include "api/zqi.h"

namespace zq::api {

template <class Args, class Result>
struct EntryRead : Operation<Args, Result> {
  const char *schema;
  const ZQEntryIdList *entry;
  const ZQNumericIdList *fields;
  ZQFieldValueList *values;

  Stop Prepare(Frame &) {
    this->args.schema = const_cast<char *>(schema);
    this->args.valuesWanted = values != nullptr ? 1 : 0;
    if (Stop s = Copied(DupEntryIdList(&this->args.entryId, entry))) return s;
    if (Stop s = Copied(DupNumericIdList(&this->args.fieldIds, fields))) return s;
    return {};
  }
  void Release() {
    FreeEntryIdList(&this->args.entryId, 0);
    FreeNumericIdList(&this->args.fieldIds, 0);
  }
  Stop HandOver(Frame &) {
    if (values != nullptr) MoveHeader(values, this->result.values);
    return {};
  }
};

}  // namespace zq::api

#endif
