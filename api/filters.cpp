// The filter operations: rows of the definition engine.
#include <array>

#include "api/definitions.h"
#include "api/zqi.h"

namespace zq::api {

namespace {

using namespace def;

// ---- Reply tables

using GetReply = ZQGetFilterReturn;
// Pairs each listed reply member with the handler for its type. order, executeMask, enable,
// timestamp and extraNumber, which go out through Moved, and owner, lastChangedBy and extraName,
// which go out through FixedName, have no row here. qualifier is the exception: it is also a Moved
// output, but it has its own free routine. A new member that has a free routine of its own needs a
// row here as well as an output row.
constexpr ReplyMember kGetFilterReply[] = {
    ZQ_REPLY_MEMBER(GetReply, forms, reply::Codec<xdr_ZQWorkflowSchemaRef>),  // host form
    ZQ_REPLY_MEMBER(GetReply, qualifier, reply::Routine<FreeQualifierStruct>),
    ZQ_REPLY_MEMBER(GetReply, actions, reply::Routine<FreeFilterActionList>),
    ZQ_REPLY_MEMBER(GetReply, elseActions, reply::Routine<FreeFilterActionList>),
    ZQ_REPLY_MEMBER(GetReply, helpText, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, changeDiary, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, properties, reply::Routine<FreePropertyList>),
    ZQ_REPLY_MEMBER(GetReply, status, reply::Status),
};

using MultipleReply = ZQGetMultipleFiltersReturn;
// Here the numbers and names come as lists, so orders, executeMasks, enables, owners and the rest
// have rows too, unlike their single counterparts in kGetFilterReply. helpTexts and changeDiaries
// share the HostNames handler, while the two schema and timestamp lists go through their xdr
// routines. status sits before the two extra lists, so it is not the last row.
constexpr ReplyMember kGetMultipleFiltersReply[] = {
    ZQ_REPLY_MEMBER(MultipleReply, flags, reply::Routine<FreeFlagByteList>),
    ZQ_REPLY_MEMBER(MultipleReply, names, reply::Routine<FreeNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, orders, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, forms, reply::Codec<xdr_ZQWorkflowSchemaRefList>),
    ZQ_REPLY_MEMBER(MultipleReply, executeMasks, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, enables, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, qualifiers, reply::Routine<FreeQualifierList>),
    ZQ_REPLY_MEMBER(MultipleReply, actions, reply::Routine<FreeFilterActionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, elseActions, reply::Routine<FreeFilterActionListList>),
    ZQ_REPLY_MEMBER(MultipleReply, helpTexts, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, timestamps, reply::Codec<xdr_ZQTimestampList>),
    ZQ_REPLY_MEMBER(MultipleReply, owners, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, lastChangedBy, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, changeDiaries, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, properties, reply::Routine<FreePropertyListList>),
    ZQ_REPLY_MEMBER(MultipleReply, status, reply::Status),
    ZQ_REPLY_MEMBER(MultipleReply, extraNumbers, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, extraNames, reply::Routine<FreeNameList>),
};

// ---- The rows. Argument positions count from the first argument after the call context.

using GetArgs = ZQGetByNameArgs;
// The name is the whole input of the read. The request's other field used here, mask, has no row,
// because the plan reaches it by its offset.
constexpr In kGetFilterIn[] = {Name(0, ZQ_FIELD(GetArgs, name))};
// Rows with a Bit are the optional parts of the reply; order, forms, executeMask, enable,
// timestamp, extraNumber and extraName carry none. The bits do not rise with the positions:
// changeDiary at 12 has 16, while owner at 10 has 64 and lastChangedBy at 11 has 128. Take a bit
// from its row, never from the position. A read that selects just actions and helpText has mask 2
// + 8 = 10.
constexpr Out kGetFilterOut[] = {
    Moved(1, ZQ_FIELD(GetReply, order)),
    SchemaRefOut(2, ZQ_FIELD(GetReply, forms)),
    Moved(3, ZQ_FIELD(GetReply, executeMask)),
    Moved(4, ZQ_FIELD(GetReply, enable)),
    Moved(5, ZQ_FIELD(GetReply, qualifier)).Bit(1).Clearing(Clear::FirstWord),
    List(6, ZQ_FIELD(GetReply, actions)).Bit(2),
    List(7, ZQ_FIELD(GetReply, elseActions)).Bit(4),
    TextOut(8, ZQ_FIELD(GetReply, helpText)).Bit(8),
    Moved(9, ZQ_FIELD(GetReply, timestamp)),
    FixedName(10, ZQ_FIELD(GetReply, owner)).Bit(64).Clearing(Clear::NulAfterReset),
    FixedName(11, ZQ_FIELD(GetReply, lastChangedBy)).Bit(128).Clearing(Clear::NulAfterReset),
    TextOut(12, ZQ_FIELD(GetReply, changeDiary)).Bit(16),
    List(13, ZQ_FIELD(GetReply, properties)).Bit(32),
    Moved(14, ZQ_FIELD(GetReply, extraNumber)),
    FixedName(15, ZQ_FIELD(GetReply, extraName)),
};
// The empty braces are the rules: this read sets no limits on its arguments. The last value tells
// the engine where in GetArgs the mask built from the output bits belongs.
constexpr Plan kGetFilter{Kind::Read, kGetFilterIn, kGetFilterOut, {}, offsetof(GetArgs, mask)};

// Set and create share their attributes after the name(s); the create passes its numbers by
// value (here by their address), which always counts as given.
template <class Args, uint8_t First>
struct Attributes {
  // Positions are relative to First, so order is argument 2 for the set and 1 for the create, and
  // extraName is 14 and 13. The bits start at 2, leaving 1 unused by these rows, and double with
  // each row up to 8192. A set that gives only order and helpText has mask 2 + 256 = 258. The
  // qualifier is used in place, so the caller must leave its tree alone until the call returns;
  // the action and property lists are duplicated instead, each with its matching free routine.
  static constexpr In kRows[] = {
      Number(First, ZQ_FIELD(Args, order)).Bit(2),
      SchemaRefIn(First + 1, ZQ_FIELD(Args, forms)).Bit(4).WhenKindSet(),
      Number(First + 2, ZQ_FIELD(Args, executeMask)).Bit(8),
      Number(First + 3, ZQ_FIELD(Args, enable)).Bit(16).OrWords(1),
      Whole(First + 4, ZQ_FIELD(Args, qualifier)).Bit(32),  // the caller's node, tree not copied
      Copied<DupFilterActionList, FreeFilterActionList>(First + 5, ZQ_FIELD(Args, actions))
          .Bit(64),
      Copied<DupFilterActionList, FreeFilterActionList>(First + 6, ZQ_FIELD(Args, elseActions))
          .Bit(128),
      Text(First + 7, ZQ_FIELD(Args, helpText)).OrEmptyText().Bit(256),
      Name(First + 8, ZQ_FIELD(Args, owner)).OrEmptyText().Bit(512),
      Text(First + 9, ZQ_FIELD(Args, changeDiary)).OrEmptyText().Bit(1024),
      Copied<DupPropertyList, FreePropertyList>(First + 10, ZQ_FIELD(Args, properties)).Bit(2048),
      Number(First + 11, ZQ_FIELD(Args, extraNumber)).Bit(4096),
      Name(First + 12, ZQ_FIELD(Args, extraName)).OrEmptyText().Bit(8192),
  };
};

// The limits both check, in order, at the position of the order argument.
template <uint8_t First>
constexpr Rule kFilterRules[] = {Within(First, 0, 1000, 169), Within(First + 1, 1, 1, 8923),
                                 Within(First + 2, 0, 127, 115), Within(First + 3, 0, 1, 251)};

using SetArgs = ZQSetFilterArgs;
// Neither name row states a bit here. Two names come before the attributes, which is why the set
// instantiates them with First = 2.
constexpr In kSetFilterNames[] = {Name(0, ZQ_FIELD(SetArgs, name)),
                                  NewName(1, ZQ_FIELD(SetArgs, newName))};
// Two name rows and thirteen attribute rows make fifteen, matching the fifteen arguments that
// ZQISetFilter passes. The 2 here and the 2 in kFilterRules below must change together if another
// leading argument is added.
constexpr auto kSetFilterIn = Join(kSetFilterNames, Attributes<SetArgs, 2>::kRows);
// With First = 2 the rules look at arguments 2 to 5: order, schemas, executeMask and enable. An
// order of 1000 is still within its limits, while 1001 is outside them and belongs to code 169. A
// change has no outputs besides the status, hence the empty braces.
constexpr Plan kSetFilter{Kind::Change, kSetFilterIn, {}, kFilterRules<2>,
                          offsetof(SetArgs, mask)};

// The create takes every attribute as given: a null schema reference is kind 0, a null trailing
// name stays null.
using CreateArgs = ZQCreateFilterArgs;
// The create has no new name, so its attributes start at position 1.
constexpr In kCreateFilterName[] = {Name(0, ZQ_FIELD(CreateArgs, name))};
// Builds the create's rows from the shared ones at compile time. The bits are dropped because
// every attribute counts as given, and kCreateFilter accordingly names no mask offset.
constexpr auto CreateRows() {
  auto rows = WithoutBits(Join(kCreateFilterName, Attributes<CreateArgs, 1>::kRows));
  // back() is the extraName row only because that row is last in Attributes. This replaces the
  // empty text that OrEmptyText asks for there. A row added after extraName would take this
  // setting in its place, and a null trailing name would then go back to being empty text.
  rows.back().absent = Absent::Zero;
  return rows;
}
constexpr auto kCreateFilterIn = CreateRows();
// With First = 1 the same four limits fall on arguments 1 to 4. They must stay in step with the
// First used in CreateRows, or a limit would be applied to the neighbouring argument.
constexpr Plan kCreateFilter{Kind::Create, kCreateFilterIn, {}, kFilterRules<1>};

using DeleteArgs = ZQDeleteByNameArgs;
// option is a Number row, which reads through a pointer, so ZQIDeleteFilter passes the address of
// its by-value parameter.
constexpr In kDeleteFilterIn[] = {Name(0, ZQ_FIELD(DeleteArgs, name)),
                                  Number(1, ZQ_FIELD(DeleteArgs, option))};
constexpr Plan kDeleteFilter{Kind::Delete, kDeleteFilterIn};

using ListArgs = ZQGetListBySchemaArgs;
// No row has a bit and the plan has no mask: a null schema name is sent as empty text instead of
// being marked as absent.
constexpr In kGetListFilterIn[] = {
    Name(0, ZQ_FIELD(ListArgs, formName)).OrEmptyText(),
    Whole(1, ZQ_FIELD(ListArgs, timestamp)),
    Copied<DupPropertyList, FreePropertyList>(2, ZQ_FIELD(ListArgs, properties)),
};
constexpr Out kGetListFilterOut[] = {NameListOut(3, ZQ_FIELD(ZQNameListReturn, names))};
// Position 3 is the caller's name list, the only output of this call. It is the one rule in these
// plans that concerns an output argument; the filter limits all concern inputs.
constexpr Rule kGetListFilterRules[] = {Required(3, 105)};
constexpr Plan kGetListFilter{Kind::List, kGetListFilterIn, kGetListFilterOut,
                              kGetListFilterRules};

using MultipleArgs = ZQGetMultipleByNamesArgs;
// The rows need not follow the argument order, since each carries its own position: names is
// argument 1 and is listed first, changedSince is argument 0 and comes second.
constexpr In kGetMultipleFiltersIn[] = {
    Copied<DupNameList, FreeNameList>(1, ZQ_FIELD(MultipleArgs, names)),
    Whole(0, ZQ_FIELD(MultipleArgs, changedSince)),
};
// Every list is cleared to count 0 and no array before the call, the change diaries by count.
constexpr Out kGetMultipleFiltersOut[] = {
    List(2, ZQ_FIELD(MultipleReply, flags)).Bit(1).Clearing(Clear::Whole),
    List(3, ZQ_FIELD(MultipleReply, names)).Bit(2).Clearing(Clear::Whole),
    List(4, ZQ_FIELD(MultipleReply, orders)).Bit(4).Clearing(Clear::Whole),
    SchemaRefListOut(5, ZQ_FIELD(MultipleReply, forms)).Bit(8).Clearing(Clear::Whole),
    List(6, ZQ_FIELD(MultipleReply, executeMasks)).Bit(16).Clearing(Clear::Whole),
    List(7, ZQ_FIELD(MultipleReply, enables)).Bit(32).Clearing(Clear::Whole),
    List(8, ZQ_FIELD(MultipleReply, qualifiers)).Bit(64).Clearing(Clear::Whole),
    List(9, ZQ_FIELD(MultipleReply, actions)).Bit(128).Clearing(Clear::Whole),
    List(10, ZQ_FIELD(MultipleReply, elseActions)).Bit(256).Clearing(Clear::Whole),
    TextListOut(11, ZQ_FIELD(MultipleReply, helpTexts)).Bit(512).Clearing(Clear::Whole),
    List(12, ZQ_FIELD(MultipleReply, timestamps)).Bit(1024).Clearing(Clear::Whole),
    List(13, ZQ_FIELD(MultipleReply, owners)).Bit(2048).Clearing(Clear::Whole),
    List(14, ZQ_FIELD(MultipleReply, lastChangedBy)).Bit(4096).Clearing(Clear::Whole),
    TextListOut(15, ZQ_FIELD(MultipleReply, changeDiaries)).Bit(8192),
    List(16, ZQ_FIELD(MultipleReply, properties)).Bit(16384).Clearing(Clear::Whole),
    List(17, ZQ_FIELD(MultipleReply, extraNumbers)).Clearing(Clear::Whole),
    List(18, ZQ_FIELD(MultipleReply, extraNames)).Clearing(Clear::Whole),
};
// The mask is built from the output bits, which here do follow the positions: position p from 2 to
// 16 has bit 2^(p-2), so orders at 4 has 4 and properties at 16 has 16384. The two extra lists at
// 17 and 18 have no bit.
constexpr Plan kGetMultipleFilters{Kind::ReadSeveral, kGetMultipleFiltersIn,
                                   kGetMultipleFiltersOut, {}, offsetof(MultipleArgs, mask)};

using GetFilterOp = Plain<Op::GetFilter, GetArgs, GetReply, kGetFilterReply, kGetFilter>;
using SetFilterOp = Plain<Op::SetFilter, SetArgs, ZQStatusReturn, kStatusReturnReply, kSetFilter>;
using CreateFilterOp =
    Plain<Op::CreateFilter, CreateArgs, ZQStatusReturn, kStatusReturnReply, kCreateFilter>;
using DeleteFilterOp =
    Plain<Op::DeleteFilter, DeleteArgs, ZQStatusReturn, kStatusReturnReply, kDeleteFilter>;
using GetListFilterOp =
    Plain<Op::GetListFilter, ListArgs, ZQNameListReturn, kNameListReturnReply, kGetListFilter>;
using GetMultipleFiltersOp = Plain<Op::GetMultipleFilters, MultipleArgs, MultipleReply,
                                   kGetMultipleFiltersReply, kGetMultipleFilters>;

}  // namespace

}  // namespace zq::api

using namespace zq::api;
using zq::api::def::Run;

extern "C" {

uint32_t ZQIGetFilter(ZQCallContext *context, const char *name, uint32_t *order,
                      ZQWorkflowSchemaRef *schemas, uint32_t *executeMask, uint32_t *enable,
                      ZQQualifierStruct *query, ZQFilterActionList *actions,
                      ZQFilterActionList *elseActions, char **helpText, ZQTimestamp *changed,
                      char *owner, char *lastChangedBy, char **changeDiary,
                      ZQPropertyList *properties, uint32_t *trailingNumber, char *trailingName,
                      ZQStatusList *status) {
  // The place of an argument in this list is the position its row names, counted from 0 at name:
  // changed is 9, which is the timestamp row. Reordering or inserting an entry means renumbering
  // the rows. context and status go to Run separately and take no position.
  return Run<GetFilterOp>(context, status,
                          {name, order, schemas, executeMask, enable, query, actions,
                           elseActions, helpText, changed, owner, lastChangedBy, changeDiary,
                           properties, trailingNumber, trailingName});
}

// The numbers arrive as pointers so that the caller can leave them out with null, something the
// by-value numbers of ZQICreateFilter cannot express.
uint32_t ZQISetFilter(ZQCallContext *context, const char *name, const char *newName,
                      const uint32_t *order, const ZQWorkflowSchemaRef *schemas,
                      const uint32_t *executeMask, const uint32_t *enable,
                      const ZQQualifierStruct *query, const ZQFilterActionList *actions,
                      const ZQFilterActionList *elseActions, const char *helpText,
                      const char *owner, const char *changeDiary,
                      const ZQPropertyList *properties, const uint32_t *trailingNumber,
                      const char *trailingName, ZQStatusList *status) {
  return Run<SetFilterOp>(context, status,
                          {name, newName, order, schemas, executeMask, enable, query, actions,
                           elseActions, helpText, owner, changeDiary, properties, trailingNumber,
                           trailingName});
}

uint32_t ZQICreateFilter(ZQCallContext *context, const char *name, uint32_t order,
                         const ZQWorkflowSchemaRef *schemas, uint32_t executeMask,
                         uint32_t enable, const ZQQualifierStruct *query,
                         const ZQFilterActionList *actions,
                         const ZQFilterActionList *elseActions, const char *helpText,
                         const char *owner, const char *changeDiary,
                         const ZQPropertyList *properties, uint32_t trailingNumber,
                         const char *trailingName, ZQStatusList *status) {
  // The addresses are those of this function's own parameters, valid until Run returns. They are
  // never null, so these numbers always count as given and a 0 is sent as a real value.
  return Run<CreateFilterOp>(context, status,
                             {name, &order, schemas, &executeMask, &enable, query, actions,
                              elseActions, helpText, owner, changeDiary, properties,
                              &trailingNumber, trailingName});
}

uint32_t ZQIDeleteFilter(ZQCallContext *context, const char *name, uint32_t option,
                         ZQStatusList *status) {
  return Run<DeleteFilterOp>(context, status, {name, &option});
}

uint32_t ZQIGetListFilter(ZQCallContext *context, const char *schema, ZQTimestamp changedSince,
                          const ZQPropertyList *properties, ZQNameList *names,
                          ZQStatusList *status) {
  // changedSince comes by value, and its row takes the field from a pointer, so its address is
  // passed. names stands at position 3, where both the output row and the Required rule look for
  // it.
  return Run<GetListFilterOp>(context, status, {schema, &changedSince, properties, names});
}

uint32_t ZQIGetMultipleFilters(
    ZQCallContext *context, ZQTimestamp changedSince, const ZQNameList *names,
    ZQFlagByteList *found, ZQNameList *foundNames, ZQIntList *orders,
    ZQWorkflowSchemaRefList *schemas, ZQIntList *executeMasks, ZQIntList *enables,
    ZQQualifierList *queries, ZQFilterActionListList *actions,
    ZQFilterActionListList *elseActions, ZQTextList *helpTexts, ZQTimestampList *changed,
    ZQAccountNameList *owners, ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries,
    ZQPropertyListList *properties, ZQIntList *trailingNumbers, ZQNameList *trailingNames,
    ZQStatusList *status) {
  // The two inputs take positions 0 and 1, so the output lists start at 2 with found and end at 18
  // with trailingNames. Both the rows and their bits rely on this order.
  return Run<GetMultipleFiltersOp>(
      context, status,
      {&changedSince, names, found, foundNames, orders, schemas, executeMasks, enables, queries,
       actions, elseActions, helpTexts, changed, owners, lastChangedBy, changeDiaries,
       properties, trailingNumbers, trailingNames});
}

}  // extern "C"
