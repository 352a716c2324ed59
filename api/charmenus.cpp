// The character-menu operations: rows of the definition engine.
#include "api/definitions.h"
#include "api/workflowrows.h"
#include "api/zqi.h"

namespace zq::api {

namespace {

using namespace def;

// A menu reaches the host as a deep copy. The menu's own release covers every kind (the codec's
// free mode would leave the texts of a field menu behind), and a copy that failed part-way is
// released at once, so the record never holds a partial tree.
int CopyMenu(void *field, const void *caller) {
  auto *menu = static_cast<ZQCharMenu *>(field);
  const int rc = DupCharMenu(menu, static_cast<const ZQCharMenu *>(caller));
  if (rc != 0) {
    FreeCharMenu(menu, 0);
    *menu = {};
  }
  return rc;
}
void ReleaseMenu(void *field) { FreeCharMenu(static_cast<ZQCharMenu *>(field), 0); }

// ---- Reply tables

using GetReply = ZQGetCharMenuReturn;
constexpr ReplyMember kGetCharMenuReply[] = {
    ZQ_REPLY_MEMBER(GetReply, menu, reply::Routine<FreeCharMenu>),
    ZQ_REPLY_MEMBER(GetReply, helpText, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, changeDiary, reply::CountedText),
    ZQ_REPLY_MEMBER(GetReply, properties, reply::Routine<FreePropertyList>),
    ZQ_REPLY_MEMBER(GetReply, status, reply::Status),
};

using MultipleReply = ZQGetMultipleCharMenusReturn;
constexpr ReplyMember kGetMultipleCharMenusReply[] = {
    ZQ_REPLY_MEMBER(MultipleReply, flags, reply::Routine<FreeFlagByteList>),
    ZQ_REPLY_MEMBER(MultipleReply, names, reply::Routine<FreeNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, refreshCodes, reply::Routine<FreeIntList>),
    ZQ_REPLY_MEMBER(MultipleReply, menus, reply::Routine<FreeCharMenuList>),
    ZQ_REPLY_MEMBER(MultipleReply, helpTexts, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, timestamps, reply::Codec<xdr_ZQTimestampList>),
    ZQ_REPLY_MEMBER(MultipleReply, owners, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, lastChangedBy, reply::Routine<FreeAccountNameList>),
    ZQ_REPLY_MEMBER(MultipleReply, changeDiaries, reply::HostNames),
    ZQ_REPLY_MEMBER(MultipleReply, properties, reply::Routine<FreePropertyListList>),
    ZQ_REPLY_MEMBER(MultipleReply, status, reply::Status),
};

// ---- The rows. Argument positions count from the first argument after the call context.

using GetArgs = ZQGetCharMenuArgs;
constexpr In kGetCharMenuIn[] = {Name(0, ZQ_FIELD(GetArgs, name))};
constexpr Out kGetCharMenuOut[] = {
    Moved(1, ZQ_FIELD(GetReply, refreshCode)),
    Moved(2, ZQ_FIELD(GetReply, menu)).Bit(1).Clearing(Clear::FirstWord),
    TextOut(3, ZQ_FIELD(GetReply, helpText)).Bit(2),
    Moved(4, ZQ_FIELD(GetReply, timestamp)),
    FixedName(5, ZQ_FIELD(GetReply, owner)).Bit(16).Clearing(Clear::NulAfterReset),
    FixedName(6, ZQ_FIELD(GetReply, lastChangedBy)).Bit(32).Clearing(Clear::NulAfterReset),
    TextOut(7, ZQ_FIELD(GetReply, changeDiary)).Bit(4),
    List(8, ZQ_FIELD(GetReply, properties)).Bit(8),
};
constexpr Plan kGetCharMenu{Kind::Read, kGetCharMenuIn, kGetCharMenuOut, {},
                            offsetof(GetArgs, mask)};

// Set and create share their attributes after the name(s).
template <class Args, uint8_t First>
struct Attributes {
  static constexpr In kRows[] = {
      Number(First, ZQ_FIELD(Args, refreshCode)).Bit(2),
      Converted(First + 1, ZQ_FIELD(Args, menu), CopyMenu, ReleaseMenu).Adding().Bit(4),
      Text(First + 2, ZQ_FIELD(Args, helpText)).OrEmptyText().Bit(8),
      Name(First + 3, ZQ_FIELD(Args, owner)).OrEmptyText().Bit(16),
      Text(First + 4, ZQ_FIELD(Args, changeDiary)).OrEmptyText().Bit(32),
      Copied<DupPropertyList, FreePropertyList>(First + 5, ZQ_FIELD(Args, properties)).Bit(64),
  };
};

using SetArgs = ZQSetCharMenuArgs;
constexpr In kSetCharMenuNames[] = {Name(0, ZQ_FIELD(SetArgs, name)),
                                    NewName(1, ZQ_FIELD(SetArgs, newName))};
constexpr auto kSetCharMenuIn = Join(kSetCharMenuNames, Attributes<SetArgs, 2>::kRows);
constexpr Rule kSetCharMenuRules[] = {Within(2, 1, 3, 207)};
constexpr Plan kSetCharMenu{Kind::Change, kSetCharMenuIn, {}, kSetCharMenuRules,
                            offsetof(SetArgs, mask)};

using CreateArgs = ZQCreateCharMenuArgs;
constexpr In kCreateCharMenuName[] = {Name(0, ZQ_FIELD(CreateArgs, name))};
constexpr auto kCreateCharMenuIn =
    WithoutBits(Join(kCreateCharMenuName, Attributes<CreateArgs, 1>::kRows));
constexpr Rule kCreateCharMenuRules[] = {Within(1, 1, 3, 207)};
constexpr Plan kCreateCharMenu{Kind::Create, kCreateCharMenuIn, {}, kCreateCharMenuRules};

using ListArgs = ZQGetListCharMenuArgs;
constexpr In kGetListCharMenuIn[] = {
    Whole(0, ZQ_FIELD(ListArgs, timestamp)),
    Copied<DupNameList, FreeNameList>(1, ZQ_FIELD(ListArgs, firstNames)),
    Copied<DupNameList, FreeNameList>(2, ZQ_FIELD(ListArgs, secondNames)),
    Copied<DupPropertyList, FreePropertyList>(3, ZQ_FIELD(ListArgs, properties)),
};
constexpr Out kGetListCharMenuOut[] = {NameListOut(4, ZQ_FIELD(ZQNameListReturn, names))};
constexpr Rule kGetListCharMenuRules[] = {Required(4, 105)};
constexpr Plan kGetListCharMenu{Kind::List, kGetListCharMenuIn, kGetListCharMenuOut,
                                kGetListCharMenuRules};

using MultipleArgs = ZQGetMultipleByNamesArgs;
constexpr Out kGetMultipleCharMenusOut[] = {
    List(2, ZQ_FIELD(MultipleReply, flags)).Bit(1).Clearing(Clear::Whole),
    List(3, ZQ_FIELD(MultipleReply, names)).Bit(2).Clearing(Clear::Whole),
    List(4, ZQ_FIELD(MultipleReply, refreshCodes)).Bit(4).Clearing(Clear::Whole),
    List(5, ZQ_FIELD(MultipleReply, menus)).Bit(8).Clearing(Clear::Whole),
    TextListOut(6, ZQ_FIELD(MultipleReply, helpTexts)).Bit(16).Clearing(Clear::Whole),
    List(7, ZQ_FIELD(MultipleReply, timestamps)).Bit(32).Clearing(Clear::Whole),
    List(8, ZQ_FIELD(MultipleReply, owners)).Bit(64).Clearing(Clear::Whole),
    List(9, ZQ_FIELD(MultipleReply, lastChangedBy)).Bit(128).Clearing(Clear::Whole),
    TextListOut(10, ZQ_FIELD(MultipleReply, changeDiaries)).Bit(256).Clearing(Clear::Whole),
    List(11, ZQ_FIELD(MultipleReply, properties)).Bit(512).Clearing(Clear::Whole),
};
constexpr Plan kGetMultipleCharMenus{Kind::ReadSeveral, kMultipleByNamesIn,
                                     kGetMultipleCharMenusOut, {},
                                     offsetof(MultipleArgs, mask)};

using GetCharMenuOp = Plain<Op::GetCharMenu, GetArgs, GetReply, kGetCharMenuReply, kGetCharMenu>;
using SetCharMenuOp =
    Plain<Op::SetCharMenu, SetArgs, ZQStatusReturn, kStatusReturnReply, kSetCharMenu>;
using CreateCharMenuOp =
    Plain<Op::CreateCharMenu, CreateArgs, ZQStatusReturn, kStatusReturnReply, kCreateCharMenu>;
using DeleteCharMenuOp = DeleteByName<Op::DeleteCharMenu>;
using GetListCharMenuOp = Plain<Op::GetListCharMenu, ListArgs, ZQNameListReturn,
                                kNameListReturnReply, kGetListCharMenu>;
using GetMultipleCharMenusOp = Plain<Op::GetMultipleCharMenus, MultipleArgs, MultipleReply,
                                     kGetMultipleCharMenusReply, kGetMultipleCharMenus>;

}  // namespace

}  // namespace zq::api

using namespace zq::api;
using zq::api::def::Run;

extern "C" {

uint32_t ZQIGetCharMenu(ZQCallContext *context, const char *name, uint32_t *refreshCode,
                        ZQCharMenu *menu, char **helpText, ZQTimestamp *changed, char *owner,
                        char *lastChangedBy, char **changeDiary, ZQPropertyList *properties,
                        ZQStatusList *status) {
  return Run<GetCharMenuOp>(context, status,
                            {name, refreshCode, menu, helpText, changed, owner, lastChangedBy,
                             changeDiary, properties});
}

uint32_t ZQISetCharMenu(ZQCallContext *context, const char *name, const char *newName,
                        const uint32_t *refreshCode, const ZQCharMenu *menu,
                        const char *helpText, const char *owner, const char *changeDiary,
                        const ZQPropertyList *properties, ZQStatusList *status) {
  return Run<SetCharMenuOp>(context, status,
                            {name, newName, refreshCode, menu, helpText, owner, changeDiary,
                             properties});
}

uint32_t ZQICreateCharMenu(ZQCallContext *context, const char *name, uint32_t refreshCode,
                           const ZQCharMenu *menu, const char *helpText, const char *owner,
                           const char *changeDiary, const ZQPropertyList *properties,
                           ZQStatusList *status) {
  return Run<CreateCharMenuOp>(context, status,
                               {name, &refreshCode, menu, helpText, owner, changeDiary,
                                properties});
}

uint32_t ZQIDeleteCharMenu(ZQCallContext *context, const char *name, uint32_t option,
                           ZQStatusList *status) {
  return Run<DeleteCharMenuOp>(context, status, {name, &option});
}

uint32_t ZQIGetListCharMenu(ZQCallContext *context, ZQTimestamp changedSince,
                            const ZQNameList *firstNames, const ZQNameList *secondNames,
                            const ZQPropertyList *properties, ZQNameList *names,
                            ZQStatusList *status) {
  return Run<GetListCharMenuOp>(context, status,
                                {&changedSince, firstNames, secondNames, properties, names});
}

uint32_t ZQIGetMultipleCharMenus(ZQCallContext *context, ZQTimestamp changedSince,
                                 const ZQNameList *names, ZQFlagByteList *found,
                                 ZQNameList *foundNames, ZQIntList *refreshCodes,
                                 ZQCharMenuList *menus, ZQTextList *helpTexts,
                                 ZQTimestampList *changed, ZQAccountNameList *owners,
                                 ZQAccountNameList *lastChangedBy, ZQTextList *changeDiaries,
                                 ZQPropertyListList *properties, ZQStatusList *status) {
  return Run<GetMultipleCharMenusOp>(
      context, status,
      {&changedSince, names, found, foundNames, refreshCodes, menus, helpTexts, changed, owners,
       lastChangedBy, changeDiaries, properties});
}

}  // extern "C"
