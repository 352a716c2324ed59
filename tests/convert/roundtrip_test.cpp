// Over the registry's samples of every legacy type with an up converter: down(up(x)) codes the
// bytes x codes, or up refuses the sample (310; 233 where a copy meets a null pointer inside a
// tree) with a zero destination. Every object is released in free mode of its own codec; the
// sanitizer's leak check sees that moves left one owner, and that copies share nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "model/xdrregistry.h"
#include "rpcrt/zqxdr.h"
#include "support/alloc_fault.h"

namespace {

using zq::gen::CodecInfo;
using zq::gen::Filler;

constexpr unsigned kSeeds = 40;

const CodecInfo *Find(const std::string &name) {
  for (const CodecInfo &c : zq::gen::ModelCodecs())
    if (name == c.name) return &c;
  return nullptr;
}

struct Object {
  explicit Object(const CodecInfo &c) : info(c), p(std::calloc(1, c.size)) {}
  ~Object() {
    if (shallow) {
      // A list's array is its own; the elements belong to another object.
      if (list) std::free(static_cast<ZQNameList *>(p)->items);
      std::free(p);
      return;
    }
    XDR x;
    zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
    info.codec(&x, p);
    std::free(p);
  }
  Object(const Object &) = delete;
  Object &operator=(const Object &) = delete;
  std::vector<char> Encoded() const {
    std::vector<char> out(1 << 20);
    XDR x;
    zq_xdrmem_create(&x, out.data(), static_cast<u_int>(out.size()), XDR_ENCODE, nullptr);
    EXPECT_TRUE(info.codec(&x, p)) << info.name;
    out.resize(xdr_getpos(&x));
    return out;
  }
  bool IsZero() const {
    auto *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < info.size; ++i)
      if (b[i]) return false;
    return true;
  }
  const CodecInfo &info;
  void *p;
  bool shallow = false;  // what it points to belongs to another object
  bool list = false;
};

using Step = int (*)(void *, void *);

// What the converters leave with the source or cut by design, taken out of the sample first:
// the legacy text compound's trailing text, texts of the legacy field-properties action beyond
// the 30 bytes going down keeps, notify texts beyond the 255 bytes going down keeps. Samples
// the converters refuse (310) are counted apart: some types have many arms outside the tables.
void DropExtraText(ZQTextCompoundSchemaV1 *t) {
  std::free(t->extraText);
  t->extraText = nullptr;
  // The text array travels whole; the converters carry its text, terminated.
  t->text[sizeof t->text - 1] = '\0';
  size_t n = std::strlen(t->text);
  std::memset(t->text + n, 0, sizeof t->text - n);
}
void Cut(char *text, size_t n) {
  if (text != nullptr && std::strlen(text) > n) text[n] = '\0';
}
void PrepareTextCompound(void *p) {
  DropExtraText(static_cast<ZQTextCompoundSchemaV1 *>(p));
}
void PrepareCompound(void *p) {
  auto *c = static_cast<ZQCompoundSchemaV1 *>(p);
  if (c->kind == 3) DropExtraText(&c->u.text);
}
void PrepareProps(void *p) {
  Cut(static_cast<ZQIdTextPropertiesV1 *>(p)->text, 30);
}
void PrepareNotify(void *p) {
  Cut(static_cast<ZQTextIdsRecordV1 *>(p)->text, 255);
}
void PrepareAction(ZQActiveLinkActionV3 *a) {
  if (a->kind == 5) Cut(a->u.fieldProps.text, 30);
}
void PrepareFilter(ZQFilterActionV5 *a) {
  if (a->kind == 1) Cut(a->u.notify.text, 255);
}
// Generation 4's flag of active-link kind 12 and generation 7's id of filter kind 9 do not travel.
void PrepareWideAction(ZQActiveLinkActionV4 *a) {
  if (a->kind == 12) a->u.flag = 0;
}
void PrepareWideFilter(ZQFilterActionV7 *a) {
  if (a->kind == 9) a->u.mapped.id = 0;
}
// A preparation of one item, applied to a sample of the item or of a list of them.
template <class T, void (*F)(T *)>
void One(void *p) {
  F(static_cast<T *>(p));
}
template <class L, auto F>
void Each(void *p) {
  auto *l = static_cast<L *>(p);
  for (uint32_t i = 0; i < l->count; ++i) F(&l->items[i]);
}
// Going down an entry-list item keeps 128 bytes of its text (the samples' texts are ASCII).
void PrepareEntryItem(ZQEntryListItemV2 *item) {
  Cut(item->text, 128);
}

struct Case {
  const char *legacy;
  const char *current;
  Step up;
  Step down;
  void (*prepare)(void *);
  enum Sharing { kOwn, kShared, kSharedElements } sharing;  // copying converters share memory
  int refused = 310;         // the number up may give a sample it refuses
  bool keepsPlain = false;   // a refused limit keeps its data type and plain members
  bool keepsSource = false;  // a copy that moves nothing (menus hand over kind 5's value lists)
};

#define PAIR(L, C, UP, DOWN, PREPARE, COPYING, ...)                                      \
  Case {                                                                                 \
#L, #C, [](void *s, void *d) { return UP(static_cast<L *>(s), static_cast<C *>(d)); }, \
        [](void *s, void *d) { return DOWN(static_cast<C *>(s), static_cast<L *>(d)); },   \
        PREPARE, COPYING __VA_OPT__(, ) __VA_ARGS__ \
  }
#define UPDOWN(L, C, UP, DOWN, PREPARE) PAIR(L, C, UP, DOWN, PREPARE, Case::kOwn)
// Copies refuse a sample holding a null pointer the deep copies refuse.
#define COPIES(L, C, UP, DOWN, KEEPS_PLAIN, KEEPS_SOURCE) \
  PAIR(L, C, UP, DOWN, nullptr, Case::kOwn, 233, KEEPS_PLAIN, KEEPS_SOURCE)

const Case kCases[] = {
    UPDOWN(ZQLegacyNameList, ZQNameList, NameListToCurrent, NameListToLegacy, nullptr),
    UPDOWN(ZQWorkflowSchemaRefV2, ZQWorkflowSchemaRef, WorkflowSchemaRefToCurrent,
           WorkflowSchemaRefToLegacy, nullptr),
    UPDOWN(ZQQualifierStructV1, ZQQualifierStruct, QualifierToCurrent, QualifierToLegacy, nullptr),
    UPDOWN(ZQAndOrPairV1, ZQAndOrPair, AndOrPairToCurrent, AndOrPairToLegacy, nullptr),
    UPDOWN(ZQRelOperationV1, ZQRelOperation, RelOperationToCurrent, RelOperationToLegacy, nullptr),
    UPDOWN(ZQArithOperationV1, ZQArithOperation, ArithOperationToCurrent, ArithOperationToLegacy,
           nullptr),
    UPDOWN(ZQFieldValueOrArithV1, ZQFieldValueOrArith, FieldValueOrArithToCurrent,
           FieldValueOrArithToLegacy, nullptr),
    UPDOWN(ZQQueryOperandV1, ZQQueryOperand, QueryOperandToCurrent, QueryOperandToLegacy, nullptr),
    UPDOWN(ZQAssignmentV2, ZQAssignment, AssignmentToCurrent, AssignmentToLegacy, nullptr),
    UPDOWN(ZQAssignmentListV2, ZQAssignmentList, AssignmentListToCurrent, AssignmentListToLegacy,
           nullptr),
    UPDOWN(ZQAssignFieldV2, ZQAssignField, AssignFieldToCurrent, AssignFieldToLegacy, nullptr),
    UPDOWN(ZQAssignArithV2, ZQAssignArith, AssignArithToCurrent, AssignArithToLegacy, nullptr),
    UPDOWN(ZQAssignFunctionV2, ZQAssignFunction, AssignCodeListToCurrent, AssignCodeListToLegacy,
           nullptr),
    UPDOWN(ZQCompoundSchemaV1, ZQCompoundSchemaV2, CompoundSchemaToCurrent, CompoundSchemaToLegacy,
           PrepareCompound),
    UPDOWN(ZQJoinSchemaV1, ZQJoinSchema, JoinSchemaToCurrent, JoinSchemaToLegacy, nullptr),
    UPDOWN(ZQTextCompoundSchemaV1, ZQTextCompoundSchemaV2, TextCompoundSchemaToCurrent,
           TextCompoundSchemaToLegacy, PrepareTextCompound),
    UPDOWN(ZQFieldMappingV1, ZQFieldMappingV2, FieldMappingToCurrent, FieldMappingToLegacy,
           nullptr),
    UPDOWN(ZQFieldMappingListV1, ZQFieldMappingListV2, FieldMappingListToCurrent,
           FieldMappingListToLegacy, nullptr),
    UPDOWN(ZQActiveLinkActionV3, ZQActiveLinkActionV4, ActiveLinkActionToCurrent,
           ActiveLinkActionToLegacy, (One<ZQActiveLinkActionV3, PrepareAction>)),
    UPDOWN(ZQActiveLinkActionListV3, ZQActiveLinkActionListV4, ActiveLinkActionListToCurrent,
           ActiveLinkActionListToLegacy, (Each<ZQActiveLinkActionListV3, PrepareAction>)),
    UPDOWN(ZQTextWithParamsV1, ZQTextWithParams, NamedTextGroupToCurrent, NamedTextGroupToLegacy,
           nullptr),
    UPDOWN(ZQTextParamListV1, ZQTextParamList, NamedTextListToCurrent, NamedTextListToLegacy,
           nullptr),
    UPDOWN(ZQTextParamV1, ZQTextParam, NamedTextToCurrent, NamedTextToLegacy, nullptr),
    UPDOWN(ZQFieldAssignmentListV2, ZQFieldAssignmentList, FieldAssignmentListToCurrent,
           FieldAssignmentListToLegacy, nullptr),
    UPDOWN(ZQFieldAssignmentV2, ZQFieldAssignment, FieldAssignmentToCurrent,
           FieldAssignmentToLegacy, nullptr),
    UPDOWN(ZQFieldPropsActionV2, ZQFieldPropsActionV3, IdTextPropertiesToCurrent,
           IdTextPropertiesToLegacy, PrepareProps),
    UPDOWN(ZQPushFieldItemListV1, ZQPushFieldItemList, FieldRefAssignmentListToCurrent,
           FieldRefAssignmentListToLegacy, nullptr),
    UPDOWN(ZQPushFieldItemV1, ZQPushFieldItem, FieldRefAssignmentToCurrent,
           FieldRefAssignmentToLegacy, nullptr),
    UPDOWN(ZQFormQueryActionV1, ZQFormQueryAction, TwoSchemaAssignmentsToCurrent,
           TwoSchemaAssignmentsToLegacy, nullptr),
    UPDOWN(ZQMappedObjectActionV1, ZQMappedObjectActionV2, ServerItemRefToCurrent,
           ServerItemRefToLegacy, nullptr),
    PAIR(ZQActiveLinkActionV4, ZQActiveLinkActionV5, ActiveLinkActionV4ToV5, ActiveLinkActionV5ToV4,
         (One<ZQActiveLinkActionV4, PrepareWideAction>), Case::kShared),
    PAIR(ZQActiveLinkActionListV4, ZQActiveLinkActionListV5, ActiveLinkActionListV4ToV5,
         ActiveLinkActionListV5ToV4, (Each<ZQActiveLinkActionListV4, PrepareWideAction>),
         Case::kSharedElements),
    UPDOWN(ZQFilterActionV5, ZQFilterActionV6, FilterActionV5ToV6, FilterActionV6ToV5,
           (One<ZQFilterActionV5, PrepareFilter>)),
    UPDOWN(ZQFilterActionListV5, ZQFilterActionListV6, FilterActionListV5ToV6,
           FilterActionListV6ToV5, (Each<ZQFilterActionListV5, PrepareFilter>)),
    UPDOWN(ZQNotifyActionV4, ZQNotifyActionV5, TextIdsRecordToV2, TextIdsRecordToV1, PrepareNotify),
    PAIR(ZQFilterActionV6, ZQFilterActionV7, FilterActionV6ToV7, FilterActionV7ToV6, nullptr,
         Case::kShared),
    PAIR(ZQFilterActionListV6, ZQFilterActionListV7, FilterActionListV6ToV7, FilterActionListV7ToV6,
         nullptr, Case::kSharedElements),
    PAIR(ZQFilterActionV7, ZQFilterActionV8, FilterActionV7ToV8, FilterActionV8ToV7,
         (One<ZQFilterActionV7, PrepareWideFilter>), Case::kShared),
    PAIR(ZQFilterActionListV7, ZQFilterActionListV8, FilterActionListV7ToV8, FilterActionListV8ToV7,
         (Each<ZQFilterActionListV7, PrepareWideFilter>), Case::kSharedElements),
    UPDOWN(ZQIndexDefListV1, ZQIndexDefList, IndexDefListToCurrent, IndexDefListToLegacy, nullptr),
    UPDOWN(ZQIndexDefListListV1, ZQIndexDefListList, IndexDefListListToCurrent,
           IndexDefListListToLegacy, nullptr),
    UPDOWN(ZQFieldMappingV2, ZQFieldMapping, FieldMappingV2ToCurrent, FieldMappingToV2, nullptr),
    UPDOWN(ZQFieldMappingListV2, ZQFieldMappingList, FieldMappingListV2ToCurrent,
           FieldMappingListToV2, nullptr),
    UPDOWN(ZQCharMenuV1, ZQCharMenuV2, CharMenuToCurrent, CharMenuToLegacy, nullptr),
    UPDOWN(ZQCharMenuItemListV1, ZQCharMenuItemListV2, CharMenuItemListToCurrent,
           CharMenuItemListToLegacy, nullptr),
    UPDOWN(ZQCharMenuItemV1, ZQCharMenuItemV2, CharMenuItemToCurrent, CharMenuItemToLegacy,
           nullptr),
    UPDOWN(ZQCharMenuItemValueV1, ZQCharMenuItemValueV2, CharMenuItemValueToCurrent,
           CharMenuItemValueToLegacy, nullptr),
    UPDOWN(ZQCharMenuQueryV1, ZQCharMenuQueryV2, CharMenuQueryToCurrent, CharMenuQueryToLegacy,
           nullptr),
    UPDOWN(ZQFieldLimitV4, ZQFieldLimitV5, FieldLimitToCurrent, FieldLimitToLegacy, nullptr),
    UPDOWN(ZQFieldLimitListV4, ZQFieldLimitListV5, FieldLimitListToCurrent, FieldLimitListToLegacy,
           nullptr),
    UPDOWN(ZQCharLimitV3, ZQCharLimitV4, FieldLimitType4ToCurrent, FieldLimitType4ToLegacy,
           nullptr),
    UPDOWN(ZQTableLimitV2, ZQTableLimitV3, FieldLimitType33ToCurrent, FieldLimitType33ToLegacy,
           nullptr),
    COPIES(ZQFieldLimitV5, ZQFieldLimitV6, FieldLimitV5ToV6, FieldLimitV6ToV5, true, true),
    COPIES(ZQFieldLimitListV5, ZQFieldLimitListV6, FieldLimitListV5ToV6, FieldLimitListV6ToV5,
           false, true),
    COPIES(ZQCharMenuV2, ZQCharMenuV3, CharMenuV2ToV3, CharMenuV3ToV2, false, false),
    COPIES(ZQCharMenuQueryV2, ZQCharMenuQueryV3, CharMenuQueryV2ToV3, CharMenuQueryV3ToV2, false,
           true),
    COPIES(ZQCharMenuItemV2, ZQCharMenuItemV3, CharMenuItemV2ToV3, CharMenuItemV3ToV2, false,
           false),
    COPIES(ZQCharMenuItemListV2, ZQCharMenuItemListV3, CharMenuItemListV2ToV3,
           CharMenuItemListV3ToV2, false, false),
    UPDOWN(ZQEntryListItemV2, ZQEntryListItem, EntryListItemV2ToCurrent, EntryListItemToV2,
           (One<ZQEntryListItemV2, PrepareEntryItem>)),
    UPDOWN(ZQEntryListV2, ZQEntryList, EntryListV2ToCurrent, EntryListToV2,
           (Each<ZQEntryListV2, PrepareEntryItem>)),
    UPDOWN(ZQContainerOwnerObjV1, ZQContainerOwnerObj, ContainerOwnerObjToCurrent,
           ContainerOwnerObjToLegacy, nullptr),
    UPDOWN(ZQContainerOwnerObjListV1, ZQContainerOwnerObjList, ContainerOwnerObjListToCurrent,
           ContainerOwnerObjListToLegacy, nullptr),
    UPDOWN(ZQReferenceUnionV1, ZQReferenceUnion, ReferenceUnionToCurrent, ReferenceUnionToLegacy,
           nullptr),
    UPDOWN(ZQReferenceStructV1, ZQReferenceStruct, ReferenceStructToCurrent,
           ReferenceStructToLegacy, nullptr),
    UPDOWN(ZQReferenceListV1, ZQReferenceList, ReferenceListToCurrent, ReferenceListToLegacy,
           nullptr),
    UPDOWN(ZQContainerInfoV1, ZQContainerInfo, ContainerInfoToCurrent, ContainerInfoToLegacy,
           nullptr),
    UPDOWN(ZQContainerInfoListV1, ZQContainerInfoList, ContainerInfoListToCurrent,
           ContainerInfoListToLegacy, nullptr),
    UPDOWN(ZQExportItemV1, ZQExportItem, ExportItemToCurrent, ExportItemToLegacy, nullptr),
    UPDOWN(ZQExportItemListV1, ZQExportItemList, ExportItemListToCurrent, ExportItemListToLegacy,
           nullptr),
    UPDOWN(ZQUserInfoV2, ZQUserInfoV3, UserInfoV2ToV3, UserInfoV3ToV2, nullptr),
    UPDOWN(ZQUserInfoListV2, ZQUserInfoListV3, UserInfoListV2ToV3, UserInfoListV3ToV2, nullptr),
    UPDOWN(ZQUserInfoListV3, ZQUserInfoListV4, UserInfoListV3ToV4, UserInfoListV4ToV3, nullptr),
    UPDOWN(ZQGroupInfoListV1, ZQGroupInfoListV2, GroupInfoListV1ToV2, GroupInfoListV2ToV1, nullptr),
};

// The row's sample of a seed, prepared.
void Fill(const Case &c, unsigned seed, Object &x) {
  Filler f(seed);
  x.info.fill(x.p, f);
  if (c.prepare) c.prepare(x.p);
}

TEST(RoundTrips, DownOfUpCodesTheSourceBytes) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.legacy);
    const CodecInfo *legacy = Find(c.legacy), *current = Find(c.current);
    ASSERT_NE(legacy, nullptr);
    ASSERT_NE(current, nullptr);
    unsigned converted = 0;
    for (unsigned seed = 0; seed < kSeeds; ++seed) {
      SCOPED_TRACE(seed);
      Object x(*legacy);
      Fill(c, seed, x);
      const std::vector<char> before = x.Encoded();
      Object y(*current);
      int rc = c.up(x.p, y.p);
      if (rc == c.refused) {
        if (c.keepsPlain) {
          EXPECT_EQ(std::memcmp(y.p, x.p, sizeof(uint32_t)), 0);
          // Released without its codec: anything it still owned would show as a leak.
          y.shallow = true;
        } else {
          EXPECT_TRUE(y.IsZero());
        }
        continue;
      }
      ASSERT_EQ(rc, 0);
      if (c.keepsSource) {
        EXPECT_EQ(x.Encoded(), before);
      }
      x.shallow = y.shallow = c.sharing != Case::kOwn;
      x.list = y.list = c.sharing == Case::kSharedElements;
      Object z(*legacy);
      ASSERT_EQ(c.down(y.p, z.p), 0);
      EXPECT_EQ(z.Encoded(), before);
      ++converted;
    }
    EXPECT_GT(converted, 0u);
  }
}

// The copies again, each allocation failing in turn: a deep copy's number (300) or the
// converter's own (154), a destination owning nothing, a source as it was.
TEST(RoundTrips, CopiesFailingAnAllocationKeepTheirSourceAndOwnNothing) {
  constexpr unsigned kFailureSeeds = 8;
  for (const Case &c : kCases) {
    if (c.refused != 233) continue;  // the copying rows
    SCOPED_TRACE(c.legacy);
    const CodecInfo *legacy = Find(c.legacy), *current = Find(c.current);
    ASSERT_NE(legacy, nullptr);
    ASSERT_NE(current, nullptr);
    int points = 0;
    for (unsigned seed = 0; seed < kFailureSeeds; ++seed) {
      SCOPED_TRACE(seed);
      points += zq::test::ForEachAllocationFailure([&] {
        Object x(*legacy);
        Fill(c, seed, x);
        const std::vector<char> before = x.Encoded();
        Object y(*current);
        int rc = c.up(x.p, y.p);
        if (!zq::test::InjectedFailure()) return;
        EXPECT_TRUE(rc == 154 || rc == 300) << rc;
        EXPECT_EQ(x.Encoded(), before);
        if (c.keepsPlain) {
          // Released in free mode before its source: a shared member would go twice.
          EXPECT_EQ(std::memcmp(y.p, x.p, sizeof(uint32_t)), 0);
        } else {
          EXPECT_TRUE(y.IsZero());
        }
      });
    }
    EXPECT_GT(points, 0);
  }
}

}  // namespace
