// The field operations on the test host: a field created, changed one attribute at a time and
// read back through the host's field store; the masks of the reads and the change; the checks in
// their order; the workflow calls; the hand-over of names and texts; failed copies.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "support/alloc_fault.h"
#include "testhost/fieldhost.h"
#include "testhost/replies.h"
#include "tests/api/definition_support.h"
#include "tests/api/host_support.h"

namespace {

using zq::test::Answer;
using zq::test::InstallHost;
using zq::test::Sent;
using zq::test::Slot;
using zq::test::Slots;
using zq::test::Status;
using zq::testhost::Binding;
using zq::testhost::Call;
using zq::testhost::Host;
using Entries = std::vector<Status::Entry>;

// Each procedure has its own slot, and the two workflow reads have slots apart from the plain
// ones. An answer or reply status set at 1543 therefore leaves the workflow read at 1700 alone,
// and FieldFailures has to test both pairs.
constexpr uint16_t kGetSlot = 1543, kWfGetSlot = 1700, kSetSlot = 1544, kCreateSlot = 1545,
                   kDeleteSlot = 1546, kListSlot = 1547, kWfListSlot = 1702, kNamesSlot = 1548,
                   kMultipleSlot = 1549, kDeleteSeveralSlot = 1585;
// These calls surround the procedure itself. A change asks kPermission first, then comes kBegin,
// the procedure's slot and kEnd; a read skips the permission. The workflow calls use none of the
// four.
constexpr uint16_t kBegin = 1526, kEnd = 1527, kVersion = 1680, kPermission = 1686;

// Every test here starts with this. The calls are cleared last, so the log holds only what the
// test itself causes. Tests count on a store without fields: several create 536870920 again, and
// the list tests compare exact counts.
Host &FieldHost() {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);  // no charset query in front of the calls
  zq::testhost::ServeFields(host);
  host.ClearCalls();
  return host;
}

// The calls the host saw, the interface-version queries of the context fill aside.
std::vector<uint16_t> Bracket(Host &host) {
  // Keeps the order of the calls, because the failure tests compare the whole sequence and not
  // just which slots occur. A refused change gives {1686}, a failed delete {1686, 1526, 1546,
  // 1527}.
  std::vector<uint16_t> slots;
  for (uint16_t slot : Slots(host.Calls())) {
    if (slot != kVersion) slots.push_back(slot);
  }
  return slots;
}

// Use a new one for each call. The checks compare the complete entry list, so entries left over
// from an earlier call would blur which call reported what.
struct Caller {
  ZQCallContext context{};
  Status status;
};

// --- The caller's side: every attribute of a field, in the caller's own memory.

struct Attributes {
  // The lists and the character default point into arrays of this same object. A copied Attributes
  // would still point into the one it was copied from, so tests keep a single object alive and
  // hand out addresses of its members. Nothing here is on the heap, so none of it may go to the
  // Free functions.
  ZQFieldMapping mapping{};
  // These differ from what Create sends by default (option 1, create mode 1, fourth 0), so a read
  // after a change can tell the new setting from the old one.
  uint32_t option = 2, createMode = 2, fourth = 77;
  char defaultText[16] = "none yet";
  ZQValue value{};
  ZQPermissionItem permissionItems[2] = {{3, 1}, {4, 2}};
  ZQPermissionList permissions{2, permissionItems};
  ZQFieldLimit limit{};
  ZQPropertyValue displayProps[1]{};
  ZQDisplayInstance instances[1]{};
  ZQDisplayInstanceList display{};
  ZQPropertyValue propertyItems[1]{};
  ZQPropertyList properties{1, propertyItems};

  Attributes() {
    mapping.kind = 2;
    mapping.u.join.side = 1;
    mapping.u.join.fieldId = 8;
    value.kind = 4;
    value.u.text = defaultText;
    limit.dataType = 2;
    // A negative low end shows that the sign survives the way to the store and back.
    limit.u.integer.low = -5;
    limit.u.integer.high = 500;
    displayProps[0].propertyId = 20;
    displayProps[0].value.kind = 2;
    displayProps[0].value.u.integer = 21;
    instances[0].viewId = 536870915;
    instances[0].properties = {1, displayProps};
    display.instancesCount = 1;
    display.instances = instances;
    propertyItems[0].propertyId = 90;
    propertyItems[0].value.kind = 2;
    propertyItems[0].value.u.integer = 91;
  }
};

// The arguments of a set, all absent.
struct Change {
  // A null pointer means the attribute is left alone, while a pointer to 0 or to an empty text is
  // a given value: an option pointing to 0 is refused with 118, and an empty new name sets mask
  // bit 1. Flags and properties do not count as a change on their own; without another argument
  // the call ends with warning 54.
  const char *newName = nullptr;
  const ZQFieldMapping *mapping = nullptr;
  const uint32_t *option = nullptr, *createMode = nullptr, *fourth = nullptr;
  const ZQValue *value = nullptr;
  const ZQPermissionList *permissions = nullptr;
  const ZQFieldLimit *limit = nullptr;
  const ZQDisplayInstanceList *display = nullptr;
  const char *help = nullptr, *owner = nullptr, *diary = nullptr;
  uint32_t flags = 0;
  const ZQPropertyList *properties = nullptr;

  // Leaves the return value and the entries to the test, so the same helper serves changes that
  // pass and changes that are refused. The schema can be replaced, but the field has to be named
  // by id.
  uint32_t Set(Caller &c, uint32_t id, const char *schema = "Orders") const {
    return ZQISetField(&c.context, schema, id, newName, mapping, option, createMode, fourth,
                       value, permissions, limit, display, help, owner, diary, flags,
                       properties, &c.status);
  }
};

// The arguments of a create.
struct Create {
  // Goes in and comes out: 0 lets the host choose the id, which Run then leaves here, while
  // another number is the id the field gets.
  uint32_t id = 0;
  uint8_t reserve = 0;
  const char *name = "Amount";
  const ZQFieldMapping *mapping = nullptr;
  // These values pass every check, so a test that changes one member sees the refusal of that
  // member alone.
  uint32_t dataType = 4, option = 1, createMode = 1, fourth = 0;
  const ZQValue *value = nullptr;
  const ZQPermissionList *permissions = nullptr;
  const ZQFieldLimit *limit = nullptr;
  const ZQDisplayInstanceList *display = nullptr;
  const char *help = nullptr, *owner = nullptr, *diary = nullptr;
  const ZQPropertyList *properties = nullptr;

  // Takes the id pointer separately so that a test can pass null or a variable of its own; the
  // shorter overload below passes the member id.
  uint32_t Run(Caller &c, uint32_t *idOut, const char *schema = "Orders") {
    return ZQICreateField(&c.context, schema, idOut, reserve, name, mapping, dataType, option,
                          createMode, fourth, value, permissions, limit, display, help, owner,
                          diary, properties, &c.status);
  }
  uint32_t Run(Caller &c, const char *schema = "Orders") { return Run(c, &id, schema); }
};

// Every output of a field read, in argument order; `pass` selects the ones handed to the call.
struct Read {
  // Owns whatever a read hands over and releases it in the destructor, so use a new one for each
  // read. A second read into the same object would overwrite the pointers of the first and leak
  // them.
  ZQName name{};
  ZQFieldMapping mapping{};
  // A starting value of 99 tells an output the call never wrote from one it set to 0.
  uint32_t dataType = 99, option = 99, createMode = 99, fourth = 99;
  ZQValue value{};
  ZQPermissionList permissions{};
  ZQFieldLimit limit{};
  ZQDisplayInstanceList display{};
  char *help = nullptr;
  ZQTimestamp timestamp = 0;
  ZQAccountName owner{}, lastChangedBy{};
  char *diary = nullptr;
  ZQPropertyList properties{};

  static constexpr size_t kOutputs = 16;
  // Bit i of pass keeps output i and the others become null: pass 1u << 6 hands over the default
  // value alone, ~0u all sixteen. The pointers lose their types here, so this order has to match
  // the casts in Get and WfGet by hand; two swapped entries would still compile and make the call
  // write through a wrong type.
  std::vector<void *> Pointers(uint32_t pass) {
    void *all[kOutputs] = {name,        &mapping, &dataType,   &option,     &createMode, &fourth,
                           &value,      &permissions, &limit,  &display,    &help,
                           &timestamp,  owner,    lastChangedBy, &diary,    &properties};
    std::vector<void *> p(kOutputs);
    for (size_t i = 0; i < kOutputs; ++i) p[i] = (pass >> i) & 1 ? all[i] : nullptr;
    return p;
  }
  uint32_t Get(Caller &c, uint32_t id, uint32_t pass = ~0u, const char *schema = "Orders") {
    auto p = Pointers(pass);
    return ZQIGetField(&c.context, schema, id, static_cast<char *>(p[0]),
                       static_cast<ZQFieldMapping *>(p[1]), static_cast<uint32_t *>(p[2]),
                       static_cast<uint32_t *>(p[3]), static_cast<uint32_t *>(p[4]),
                       static_cast<uint32_t *>(p[5]), static_cast<ZQValue *>(p[6]),
                       static_cast<ZQPermissionList *>(p[7]), static_cast<ZQFieldLimit *>(p[8]),
                       static_cast<ZQDisplayInstanceList *>(p[9]), static_cast<char **>(p[10]),
                       static_cast<ZQTimestamp *>(p[11]), static_cast<char *>(p[12]),
                       static_cast<char *>(p[13]), static_cast<char **>(p[14]),
                       static_cast<ZQPropertyList *>(p[15]), &c.status);
  }
  // The workflow read takes no call context and has no properties output, so it uses the first
  // fifteen pointers and bit 15 of pass has no effect.
  uint32_t WfGet(Status &status, uint32_t id, uint32_t pass = ~0u) {
    auto p = Pointers(pass);
    return ZQIWfGetField("Orders", id, static_cast<char *>(p[0]),
                         static_cast<ZQFieldMapping *>(p[1]), static_cast<uint32_t *>(p[2]),
                         static_cast<uint32_t *>(p[3]), static_cast<uint32_t *>(p[4]),
                         static_cast<uint32_t *>(p[5]), static_cast<ZQValue *>(p[6]),
                         static_cast<ZQPermissionList *>(p[7]), static_cast<ZQFieldLimit *>(p[8]),
                         static_cast<ZQDisplayInstanceList *>(p[9]), static_cast<char **>(p[10]),
                         static_cast<ZQTimestamp *>(p[11]), static_cast<char *>(p[12]),
                         static_cast<char *>(p[13]), static_cast<char **>(p[14]), &status);
  }
  // Also runs for reads that failed or asked for little, so every member starts out zeroed. A test
  // that plants a count without items has to make sure it is 0 again before the object goes.
  ~Read() {
    FreeValue(&value, 0);
    FreePermissionList(&permissions, 0);
    FreeFieldLimit(&limit, 0);
    FreeDisplayInstanceList(&display, 0);
    FreePropertyList(&properties, 0);
    std::free(help);
    std::free(diary);
  }
};

// Returns the id, or 0 when the create failed, so a caller's check of the id also catches the
// failure. The checks inside are EXPECTs because gtest's ASSERTs can only be used in functions
// returning void.
uint32_t CreateAmount(uint32_t id = 0) {
  Caller c;
  Create k;
  k.id = id;
  const uint32_t r = k.Run(c);
  EXPECT_EQ(c.status.count, 0u);
  return r == 0 ? k.id : 0;
}

// --- The store

TEST(FieldStore, CreatedFieldReadsBackWithTheIdTheHostGave) {
  Host &host = FieldHost();
  Caller c;
  Create k;
  k.id = 0;
  k.dataType = 2;
  k.option = 2;
  k.createMode = 2;
  k.fourth = 6;
  k.help = "how much";
  k.owner = "Ann";
  k.diary = "made";
  ASSERT_EQ(k.Run(c), 0u);
  // The id went in as 0, so this number can only have come back through the reply.
  EXPECT_EQ(k.id, zq::testhost::kFirstFieldId);
  EXPECT_EQ(host.CallsOf(kCreateSlot).size(), 1u);

  Caller g;
  Read r;
  ASSERT_EQ(r.Get(g, k.id), 0u);
  EXPECT_EQ(g.status.count, 0u);
  EXPECT_EQ(Slot(r.name), "Amount");
  EXPECT_EQ(r.dataType, 2u);
  EXPECT_EQ(r.option, 2u);
  EXPECT_EQ(r.createMode, 2u);
  EXPECT_EQ(r.fourth, 6u);
  ASSERT_NE(r.help, nullptr);
  EXPECT_STREQ(r.help, "how much");
  ASSERT_NE(r.diary, nullptr);
  EXPECT_STREQ(r.diary, "made");
  EXPECT_STREQ(r.owner, "Ann");
  // No caller sends who changed the field or when; both come from the test host's fixed constants.
  EXPECT_STREQ(r.lastChangedBy, zq::testhost::kFieldChanger);
  EXPECT_EQ(r.timestamp, zq::testhost::kFieldTime);
  EXPECT_EQ(r.value.kind, 0u);
  // The counts are unsigned, so one comparison of their sum with 0 covers all three lists.
  EXPECT_EQ(r.permissions.count + r.display.instancesCount + r.properties.count, 0u);
}

TEST(FieldStore, EveryAttributeSetAloneIsReadBackInItsPlace) {
  FieldHost();
  const uint32_t id = CreateAmount(536870920);
  ASSERT_EQ(id, 536870920u);
  Attributes a;
  // Holds 1, a valid option. It goes along with the properties because properties alone are
  // refused as no change, and it differs from the 2 that the option case stored before.
  const uint32_t five = 1;
  struct Case {
    const char *what;
    std::function<void(Change &)> give;
    std::function<void(const Read &)> shows;
  };
  // All cases change the same field one after another, so earlier changes remain in the store.
  // Each case looks only at its own attribute. The lambdas hold references to a and five, which
  // have to outlive the loop.
  const std::vector<Case> cases = {
      {"new name", [](Change &s) { s.newName = "Total"; },
       [](const Read &r) { EXPECT_EQ(Slot(r.name), "Total"); }},
      {"mapping", [&](Change &s) { s.mapping = &a.mapping; },
       [](const Read &r) {
         EXPECT_EQ(r.mapping.kind, 2u);
         EXPECT_EQ(r.mapping.u.join.side, 1u);
         EXPECT_EQ(r.mapping.u.join.fieldId, 8);
       }},
      {"option", [&](Change &s) { s.option = &a.option; },
       [](const Read &r) { EXPECT_EQ(r.option, 2u); }},
      {"create mode", [&](Change &s) { s.createMode = &a.createMode; },
       [](const Read &r) { EXPECT_EQ(r.createMode, 2u); }},
      {"fourth setting", [&](Change &s) { s.fourth = &a.fourth; },
       [](const Read &r) { EXPECT_EQ(r.fourth, 77u); }},
      {"default", [&](Change &s) { s.value = &a.value; },
       [](const Read &r) {
         // The kind is asserted before the union is read, since another kind would make u.text a
         // meaningless pointer. An ASSERT in a lambda leaves only the lambda; the loop goes on
         // with the next case.
         ASSERT_EQ(r.value.kind, 4u);
         EXPECT_STREQ(r.value.u.text, "none yet");
       }},
      {"permissions", [&](Change &s) { s.permissions = &a.permissions; },
       [](const Read &r) {
         ASSERT_EQ(r.permissions.count, 2u);
         EXPECT_EQ(r.permissions.items[1].groupId, 4);
         EXPECT_EQ(r.permissions.items[1].level, 2u);
       }},
      {"limit", [&](Change &s) { s.limit = &a.limit; },
       [](const Read &r) {
         ASSERT_EQ(r.limit.dataType, 2u);
         EXPECT_EQ(r.limit.u.integer.low, -5);
         EXPECT_EQ(r.limit.u.integer.high, 500);
       }},
      {"display", [&](Change &s) { s.display = &a.display; },
       [](const Read &r) {
         ASSERT_EQ(r.display.instancesCount, 1u);
         EXPECT_EQ(r.display.instances[0].viewId, 536870915);
         ASSERT_EQ(r.display.instances[0].properties.count, 1u);
         EXPECT_EQ(r.display.instances[0].properties.items[0].value.u.integer, 21);
       }},
      {"help", [](Change &s) { s.help = "new help"; },
       [](const Read &r) { EXPECT_STREQ(r.help, "new help"); }},
      {"owner", [](Change &s) { s.owner = "Bob"; },
       [](const Read &r) { EXPECT_STREQ(r.owner, "Bob"); }},
      {"diary", [](Change &s) { s.diary = "changed"; },
       [](const Read &r) { EXPECT_STREQ(r.diary, "changed"); }},
      {"properties beside an option", [&](Change &s) {
         s.option = &five;
         s.properties = &a.properties;
       },
       [](const Read &r) {
         ASSERT_EQ(r.properties.count, 1u);
         EXPECT_EQ(r.properties.items[0].propertyId, 90u);
         EXPECT_EQ(r.properties.items[0].value.u.integer, 91);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Caller c;
    Change s;
    k.give(s);
    ASSERT_EQ(s.Set(c, id), 0u);
    EXPECT_EQ(c.status.count, 0u);
    Caller g;
    // Declared inside the loop so that the lists and texts of this read are released before the
    // next case reads again.
    Read r;
    ASSERT_EQ(r.Get(g, id), 0u);
    k.shows(r);
  }
}

TEST(FieldStore, ListsAndDeletesSeeTheStoredFields) {
  Host &host = FieldHost();
  ASSERT_EQ(CreateAmount(536870920), 536870920u);
  ASSERT_EQ(CreateAmount(536870921), 536870921u);
  ASSERT_EQ(CreateAmount(536870922), 536870922u);

  Caller l;
  ZQNumericIdList ids{};
  ASSERT_EQ(ZQIGetListField(&l.context, "Orders", 0, 0, nullptr, &ids, &l.status), 0u);
  ASSERT_EQ(ids.count, 3u);
  // The ids come in the order of creation here: 536870920, 536870921, 536870922, so index 2 is the
  // last one made.
  EXPECT_EQ(ids.items[2], 536870922);
  FreeNumericIdList(&ids, 0);

  Caller n;
  ZQNameList names{};
  ASSERT_EQ(ZQIGetListFieldName(&n.context, "Orders", &names, &n.status), 0u);
  ASSERT_EQ(names.count, 3u);
  EXPECT_EQ(Slot(names.items[0]), "Amount");
  FreeNameList(&names, 0);

  Caller d;
  // One field goes by the single delete and the other two by the list delete, so the empty list
  // further down needs both to have worked on the same store.
  ASSERT_EQ(ZQIDeleteField(&d.context, "Orders", 536870920, 0, &d.status), 0u);
  ZQNumericId twoItems[2] = {536870921, 536870922};
  ZQNumericIdList two{2, twoItems};
  Caller m;
  ASSERT_EQ(ZQIDeleteMultipleFields(&m.context, "Orders", &two, 5, &m.status), 0u);
  // The option has no visible effect on the result, so the test looks at the arguments the host
  // received to see that the 5 was passed on.
  EXPECT_EQ(Sent<ZQDeleteMultipleFieldsArgs>(host, kDeleteSeveralSlot).option, 5u);
  Caller e;
  // The workflow list reads the same store as the plain one. The ids struct is used again after
  // its release, and the call has to set its count anew.
  ASSERT_EQ(ZQIWfGetListField("Orders", 0, 0, &ids, &e.status), 0u);
  EXPECT_EQ(ids.count, 0u);
  FreeNumericIdList(&ids, 0);
  Caller r;
  Read gone;
  // The store's own error reaches the caller with its number and without a detail. That differs
  // from a procedure returning 0, where the caller sees 9905 and the call's name instead.
  EXPECT_EQ(gone.Get(r, 536870920), 2u);
  EXPECT_EQ(r.status.Entries(), (Entries{{2, zq::testhost::kNoSuchField, ""}}));
}

// --- Masks, each expectation from the bit tables of the interface.

TEST(FieldMasks, EachReadOutputAskedAloneSendsItsBit) {
  Host &host = FieldHost();
  const uint32_t id = CreateAmount(536870920);
  // Outputs in argument order: name, mapping, four settings, default, permissions, limit,
  // display, help, timestamp, owner, last changed by, diary, properties.
  const uint32_t bits[Read::kOutputs] = {0, 1, 0, 0, 0, 0, 2, 4, 8, 16, 32, 0, 128, 256, 64, 0};
  // An output with bit 0 in the table, such as the name or the four settings, puts nothing in the
  // mask. The calls pile up in the log over the loop, so Sent has to yield the latest call at the
  // slot and not the first.
  for (size_t i = 0; i < Read::kOutputs; ++i) {
    SCOPED_TRACE(i);
    Caller c;
    Read r;
    ASSERT_EQ(r.Get(c, id, 1u << i), 0u);
    EXPECT_EQ(Sent<ZQGetFieldArgs>(host, kGetSlot).mask, bits[i]);
    // The interface takes the id unsigned and the arguments carry it signed, hence the cast for
    // the comparison.
    EXPECT_EQ(Sent<ZQGetFieldArgs>(host, kGetSlot).fieldId, static_cast<int32_t>(id));
  }
  Caller all;
  Read r;
  ASSERT_EQ(r.Get(all, id), 0u);
  // All nine bits together: 1 + 2 + 4 + 8 + 16 + 32 + 64 + 128 + 256 = 511. In the table the diary
  // has 64 although it comes after the owner (128) and the last changer (256), so the bits do not
  // follow the argument order.
  EXPECT_EQ(Sent<ZQGetFieldArgs>(host, kGetSlot).mask, 511u);
  // None: mask 0, and the display list the host sends anyway goes with the reply (LSan).
  Answer<ZQGetFieldReturn>(host, kGetSlot, [](ZQGetFieldReturn &reply) {
    reply.display.instancesCount = 1;
    reply.display.instances =
        static_cast<ZQDisplayInstance *>(std::calloc(1, sizeof(ZQDisplayInstance)));
    reply.firstPermissions.count = 1;
    reply.firstPermissions.items =
        static_cast<ZQPermissionItem *>(std::calloc(1, sizeof(ZQPermissionItem)));
  });
  Caller none;
  Read nothing;
  ASSERT_EQ(nothing.Get(none, id, 0), 0u);
  EXPECT_EQ(Sent<ZQGetFieldArgs>(host, kGetSlot).mask, 0u);
}

TEST(FieldMasks, MultipleReadSendsOneBitPerOutputList) {
  Host &host = FieldHost();
  // Output lists in argument order after the existence flags.
  const uint32_t bits[] = {1,   2,    4,    8,    16,   32,    32768, 64,
                           128, 256,  512,  1024, 2048, 4096,  8192,  16384, 131072};
  constexpr size_t kLists = std::size(bits);
  ZQFlagByteList flags{};
  ZQNumericIdList ids{};
  ZQNameList names{};
  ZQFieldMappingList mappings{};
  ZQIntList ints[4]{};
  ZQValueList values{};
  ZQPermissionListList permissions{};
  ZQFieldLimitList limits{};
  ZQDisplayInstanceListList displays{};
  ZQTextList help{};
  ZQTimestampList times{};
  ZQAccountNameList owners{}, changers{};
  ZQTextList diaries{};
  ZQPropertyListList properties{};
  // The order has to match both the bits table above and the casts in run. The pointers are
  // untyped, so the compiler would not notice a list in the wrong place.
  void *lists[kLists] = {&ids,    &names,       &mappings, &ints[0],    &ints[1], &ints[2],
                         &ints[3], &values,     &permissions, &limits,  &displays, &help,
                         &times,  &owners,      &changers, &diaries,    &properties};
  // Calls the multiple read with only the lists chosen by pass. The existence flags are handed
  // over every time, because the call ends with 292 without them; they have no bit of their own,
  // as the run with pass 0 shows.
  auto run = [&](uint32_t pass) {
    void *p[kLists];
    for (size_t i = 0; i < kLists; ++i) p[i] = (pass >> i) & 1 ? lists[i] : nullptr;
    Caller c;
    const uint32_t r = ZQIGetMultipleFields(
        &c.context, "Orders", nullptr, &flags, static_cast<ZQNumericIdList *>(p[0]),
        static_cast<ZQNameList *>(p[1]), static_cast<ZQFieldMappingList *>(p[2]),
        static_cast<ZQIntList *>(p[3]), static_cast<ZQIntList *>(p[4]),
        static_cast<ZQIntList *>(p[5]), static_cast<ZQIntList *>(p[6]),
        static_cast<ZQValueList *>(p[7]), static_cast<ZQPermissionListList *>(p[8]),
        static_cast<ZQFieldLimitList *>(p[9]), static_cast<ZQDisplayInstanceListList *>(p[10]),
        static_cast<ZQTextList *>(p[11]), static_cast<ZQTimestampList *>(p[12]),
        static_cast<ZQAccountNameList *>(p[13]), static_cast<ZQAccountNameList *>(p[14]),
        static_cast<ZQTextList *>(p[15]), static_cast<ZQPropertyListList *>(p[16]), &c.status);
    EXPECT_EQ(Sent<ZQGetMultipleFieldsArgs>(host, kMultipleSlot).timestamp, 0);
    FreeFlagByteList(&flags, 0);
    FreeNumericIdList(&ids, 0);
    FreeNameList(&names, 0);
    for (ZQIntList &l : ints) FreeIntList(&l, 0);
    FreeValueList(&values, 0);
    FreeTextList(&help, 0);
    FreeTextList(&diaries, 0);
    FreePropertyListList(&properties, 0);
    return r;
  };
  for (size_t i = 0; i < kLists; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(run(1u << i), 0u);
    EXPECT_EQ(Sent<ZQGetMultipleFieldsArgs>(host, kMultipleSlot).mask, bits[i]);
  }
  ASSERT_EQ(run(~0u), 0u);
  // Bits 0 to 15 make 65535 and the properties add 131072, together 196607. Bit 65536 belongs to
  // none of the lists, so the sum is not simply the next power of two less one.
  EXPECT_EQ(Sent<ZQGetMultipleFieldsArgs>(host, kMultipleSlot).mask, 196607u);
  ASSERT_EQ(run(0), 0u);
  EXPECT_EQ(Sent<ZQGetMultipleFieldsArgs>(host, kMultipleSlot).mask, 0u);
}

TEST(FieldMasks, EachChangeArgumentSendsItsBit) {
  Host &host = FieldHost();
  const uint32_t id = CreateAmount(536870920);
  Attributes a;
  struct Case {
    const char *what;
    std::function<void(Change &)> give;
    uint32_t mask;
  };
  // The mask says which arguments were given, not whether a value is new: the empty name sets bit
  // 1 just as "Total" does. Flags and properties need a companion to get past the check for an
  // empty change, so those cases carry the option and expect its 2 as well, for example 2 | 4096 =
  // 4098.
  const std::vector<Case> cases = {
      {"new name", [](Change &s) { s.newName = "Total"; }, 1},
      {"empty new name", [](Change &s) { s.newName = ""; }, 1},
      {"option", [&](Change &s) { s.option = &a.option; }, 2},
      {"create mode", [&](Change &s) { s.createMode = &a.createMode; }, 4},
      {"default", [&](Change &s) { s.value = &a.value; }, 8},
      {"permissions", [&](Change &s) { s.permissions = &a.permissions; }, 16},
      {"limit", [&](Change &s) { s.limit = &a.limit; }, 32},
      {"display", [&](Change &s) { s.display = &a.display; }, 64},
      {"help", [](Change &s) { s.help = "h"; }, 128},
      {"owner", [](Change &s) { s.owner = "o"; }, 256},
      {"diary", [](Change &s) { s.diary = "d"; }, 512},
      {"mapping", [&](Change &s) { s.mapping = &a.mapping; }, 1024},
      {"fourth setting", [&](Change &s) { s.fourth = &a.fourth; }, 2048},
      {"flags bit 0 beside the option",
       [&](Change &s) {
         s.option = &a.option;
         s.flags = 1;
       },
       2 | 4096},
      {"flags without bit 0", [&](Change &s) {
         // Only bit 0 of the flags matters for the mask: 2 has it clear, so the mask keeps just
         // the option's bit.
         s.option = &a.option;
         s.flags = 2;
       },
       2},
      {"properties beside the option",
       [&](Change &s) {
         s.option = &a.option;
         s.properties = &a.properties;
       },
       2 | 8192},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Caller c;
    Change s;
    k.give(s);
    ASSERT_EQ(s.Set(c, id), 0u);
    EXPECT_EQ(Sent<ZQSetFieldArgs>(host, kSetSlot).mask, k.mask);
  }
}

TEST(FieldChange, AbsentArgumentsTakeTheirDefaults) {
  Host &host = FieldHost();
  const uint32_t id = CreateAmount(536870920);
  // A character default without its text goes as an empty value, and still counts as a change.
  ZQValue noText{};
  noText.kind = 4;
  Change s;
  s.value = &noText;
  Caller c;
  ASSERT_EQ(s.Set(c, id), 0u);
  const auto &sent = Sent<ZQSetFieldArgs>(host, kSetSlot);
  // The mask alone tells the host what was meant. The absent members below arrive as empty texts
  // and zeros, which could not be told from real values without it.
  EXPECT_EQ(sent.mask, 8u);
  EXPECT_EQ(sent.defaultValue.kind, 0u);
  EXPECT_STREQ(sent.newName, "");
  EXPECT_STREQ(sent.helpText, "");
  EXPECT_STREQ(sent.owner, "");
  EXPECT_STREQ(sent.changeDiary, "");
  EXPECT_EQ(sent.mapping.kind, 0u);
  EXPECT_EQ(sent.option + sent.createMode + sent.fourth, 0u);
  EXPECT_EQ(sent.permissions.count + sent.display.instancesCount + sent.properties.count, 0u);
}

// --- Checks, in the order the interface makes them; none reaches the host.

TEST(FieldChecks, RefusedArgumentsNeverReachTheHost) {
  Host &host = FieldHost();
  // The lengths sit at the borders: a default text of 255 bytes passes and 256 gives 180, while a
  // name of 255 bytes is already too long and gives 103.
  const std::string longText(256, 'x');
  const std::string text255(255, 'x');
  const std::string longName(255, 'n');
  // The value keeps a pointer into the string it is given and no copy. The strings are therefore
  // named locals that live as long as the test; a temporary would leave the value pointing at
  // freed memory.
  auto text = [](uint32_t kind, const std::string &t) {
    ZQValue v{};
    v.kind = kind;
    v.u.text = const_cast<char *>(t.c_str());
    return v;
  };
  auto number = [](uint32_t kind) {
    ZQValue v{};
    v.kind = kind;
    v.u.unsignedInteger = 1;
    return v;
  };
  struct Case {
    const char *what;
    std::function<void(Create &)> give;
    uint32_t number;  // 0: passes
  };
  ZQValue v1 = number(1), v2 = number(2), v4long = text(4, longText), v43long = text(43, longText),
          v5long = text(5, longText), v4ok = text(4, text255), v0 = number(0);
  // Cases with two faults fix the order: type (110) before option (118) before create mode (119).
  // Types 11 and 42 refuse a default with 111, yet a value of kind 0 counts as none, so type 33
  // with v0 passes. A 256-byte text of kind 4 or 43 gives 180. The same length in kind 5 is not
  // measured, so for the character type 4 it ends at the mismatch, 166. Kind 1 is accepted for
  // type 2.
  const std::vector<Case> creates = {
      {"type below 2", [](Create &k) { k.dataType = 1; }, 110},
      {"type above 43", [](Create &k) { k.dataType = 44; }, 110},
      {"option 0 before a bad type", [](Create &k) { k.option = 0; k.dataType = 0; }, 110},
      {"option 0", [](Create &k) { k.option = 0; }, 118},
      {"option 5", [](Create &k) { k.option = 5; }, 118},
      {"create mode 3 before option 5", [](Create &k) { k.createMode = 3; k.option = 5; }, 118},
      {"create mode 0", [](Create &k) { k.createMode = 0; }, 119},
      {"create mode 3", [](Create &k) { k.createMode = 3; }, 119},
      {"type 11 with a default", [&](Create &k) { k.dataType = 11; k.value = &v2; }, 111},
      {"type 42 with a default", [&](Create &k) { k.dataType = 42; k.value = &v1; }, 111},
      {"type 33 with an empty default", [&](Create &k) { k.dataType = 33; k.value = &v0; }, 0},
      {"long character default", [&](Create &k) { k.value = &v4long; }, 180},
      {"long display default", [&](Create &k) { k.dataType = 43; k.value = &v43long; }, 180},
      {"long diary default goes on to 166", [&](Create &k) { k.value = &v5long; }, 166},
      {"255 bytes pass", [&](Create &k) { k.value = &v4ok; }, 0},
      {"default of another type", [&](Create &k) { k.dataType = 4; k.value = &v2; }, 166},
      {"type 2 with a type-1 default", [&](Create &k) { k.dataType = 2; k.value = &v1; }, 0},
      {"long schema name", [](Create &) {}, 103},
      {"long field name", [&](Create &k) { k.name = longName.c_str(); }, 103},
      {"long owner", [&](Create &k) { k.owner = longName.c_str(); }, 103},
  };
  uint32_t next = 536870930;
  for (const Case &k : creates) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Create create;
    // Each case takes the next id, because some of them do create a field and a second create
    // under the same id would no longer test the argument alone.
    create.id = next++;
    k.give(create);
    // The schema is an argument of Run and not a member of Create, so this case is recognised by
    // its label. Whoever rewords the label has to change this comparison too, or the case runs
    // against "Orders" and misses its 103.
    const char *schema = std::string(k.what) == "long schema name" ? longName.c_str() : "Orders";
    const uint32_t r = create.Run(c, schema);
    if (k.number == 0) {
      EXPECT_EQ(r, 0u);
      EXPECT_EQ(host.CallsOf(kCreateSlot).size(), 1u);
      continue;
    }
    EXPECT_EQ(r, 2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, k.number, ""}}));
    // The whole log is empty, not only the create slot: a refused argument costs neither a
    // permission query nor a begin call.
    EXPECT_TRUE(host.Calls().empty());
  }
  {  // A null id pointer comes first of all.
    host.ClearCalls();
    Caller c;
    Create create;
    // Type 0 would give 110 by itself, so the 178 below shows that the null pointer is noticed
    // before the type is looked at.
    create.dataType = 0;
    // The cast picks the overload with the id pointer. A bare nullptr would fit the schema
    // overload equally well and be ambiguous.
    EXPECT_EQ(create.Run(c, static_cast<uint32_t *>(nullptr)), 2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 178, ""}}));
    EXPECT_TRUE(host.Calls().empty());
  }

  const uint32_t id = CreateAmount(536870920);
  uint32_t zero = 0, five = 5, three = 3, one = 1;
  ZQPropertyList props{};
  struct SetCase {
    const char *what;
    std::function<void(Change &)> give;
    Entries entries;  // empty: passes
  };
  // The order is option (118), create mode (119), then the length of the default (180), whichever
  // way the test assigns them. Unlike a create, a change does not measure a default of kind 43, so
  // the long display text goes through to the host. A change that holds only flags or properties
  // is a warning, severity 1, and still does not reach the host.
  const std::vector<SetCase> sets = {
      {"nothing", [](Change &) {}, {{1, 54, ""}}},
      {"flags alone", [](Change &s) { s.flags = 1; }, {{1, 54, ""}}},
      {"properties alone", [&](Change &s) { s.properties = &props; }, {{1, 54, ""}}},
      {"option 0", [&](Change &s) { s.option = &zero; }, {{2, 118, ""}}},
      {"option 5", [&](Change &s) { s.option = &five; }, {{2, 118, ""}}},
      {"create mode 3 after option", [&](Change &s) { s.createMode = &three; s.option = &five; },
       {{2, 118, ""}}},
      {"create mode 3", [&](Change &s) { s.createMode = &three; }, {{2, 119, ""}}},
      {"create mode 0", [&](Change &s) { s.createMode = &zero; }, {{2, 119, ""}}},
      {"long character default", [&](Change &s) { s.value = &v4long; }, {{2, 180, ""}}},
      {"long display default passes", [&](Change &s) { s.value = &v43long; }, {}},
      {"long default after a bad mode", [&](Change &s) { s.value = &v4long; s.createMode = &three; },
       {{2, 119, ""}}},
      {"long new name", [&](Change &s) { s.newName = longName.c_str(); s.option = &one; },
       {{2, 103, ""}}},
  };
  for (const SetCase &k : sets) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Change s;
    k.give(s);
    const uint32_t r = s.Set(c, id);
    if (k.entries.empty()) {
      EXPECT_EQ(r, 0u);
      EXPECT_EQ(host.CallsOf(kSetSlot).size(), 1u);
      continue;
    }
    // The return value is the severity of the entry: 1 for the warning 54, 2 for the errors.
    EXPECT_EQ(r, k.entries[0].severity);
    EXPECT_EQ(c.status.Entries(), k.entries);
    EXPECT_TRUE(host.Calls().empty());
  }
}

TEST(FieldChecks, MissingOutputsAndStatusEndTheCall) {
  Host &host = FieldHost();
  Caller c;
  EXPECT_EQ(ZQIGetListField(&c.context, "Orders", 0, 0, nullptr, nullptr, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 105, ""}}));
  Caller w;
  EXPECT_EQ(ZQIWfGetListField("Orders", 0, 0, nullptr, &w.status), 2u);
  EXPECT_EQ(w.status.Entries(), (Entries{{2, 105, ""}}));
  Caller n;
  EXPECT_EQ(ZQIGetListFieldName(&n.context, "Orders", nullptr, &n.status), 2u);
  EXPECT_EQ(n.status.Entries(), (Entries{{2, 105, ""}}));
  Caller m;
  // A count of 5 with null items stands for a stale output. The call may only reset it; walking or
  // freeing the five items would crash.
  ZQIntList types{5, nullptr};
  EXPECT_EQ(ZQIGetMultipleFields(&m.context, "Orders", nullptr, nullptr, nullptr, nullptr,
                                 nullptr, &types, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, &m.status),
            2u);
  EXPECT_EQ(m.status.Entries(), (Entries{{2, 292, ""}}));
  EXPECT_EQ(types.count, 0u);  // cleared before the check
  EXPECT_TRUE(host.Calls().empty());

  // No status list: 4, and the outputs cleared before the test are cleared.
  ZQNumericIdList ids{7, nullptr};
  EXPECT_EQ(ZQIGetListField(&c.context, "Orders", 0, 0, nullptr, &ids, nullptr), 4u);
  EXPECT_EQ(ids.count, 0u);
  Read r;
  // The counts and kinds are planted without anything behind them, so the call has to overwrite
  // them and must not try to release them.
  r.properties.count = 3;
  r.display.common.count = 2;
  r.display.instancesCount = 2;
  r.mapping.kind = 5;
  r.value.kind = 4;
  r.limit.dataType = 4;
  r.owner[0] = 'x';
  auto p = r.Pointers(~0u);
  EXPECT_EQ(ZQIGetField(&c.context, "Orders", 1, nullptr, &r.mapping, nullptr, nullptr, nullptr,
                        nullptr, &r.value, &r.permissions, &r.limit, &r.display, &r.help, nullptr,
                        r.owner, nullptr, &r.diary, &r.properties, nullptr),
            4u);
  EXPECT_EQ(r.mapping.kind + r.value.kind + r.limit.dataType, 0u);
  EXPECT_EQ(r.display.common.count + r.display.instancesCount, 0u);
  EXPECT_EQ(r.properties.count, 3u);  // cleared only once the status list is known
  // The owner's text is left as it was, too: an early return with 4 gives no guarantee about the
  // text outputs.
  EXPECT_EQ(r.owner[0], 'x');
  // Still 3 with null items after the call. The destructor of r would walk three items that do not
  // exist, so the count is taken back here.
  r.properties.count = 0;
  EXPECT_EQ(ZQISetField(&c.context, "Orders", 1, "x", nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                        nullptr),
            4u);
  uint32_t id = 0;
  EXPECT_EQ(ZQICreateField(&c.context, "Orders", &id, 0, "x", nullptr, 4, 1, 1, 0, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            4u);
  EXPECT_EQ(ZQIDeleteField(&c.context, "Orders", 1, 0, nullptr), 4u);
  EXPECT_EQ(ZQIDeleteMultipleFields(&c.context, "Orders", nullptr, 0, nullptr), 4u);
  // The name list is null as well, which gives 105 when there is a status list. The 4 shows that
  // the missing status list is tested first.
  EXPECT_EQ(ZQIGetListFieldName(&c.context, "Orders", nullptr, nullptr), 4u);
  EXPECT_TRUE(host.Calls().empty());
}

// --- Hand-over

TEST(FieldHandOver, EmptyReplyNameBecomesTheFieldId) {
  Host &host = FieldHost();
  Answer<ZQGetFieldReturn>(host, kGetSlot, [](ZQGetFieldReturn &) {});
  Caller c;
  Read r;
  // A leftover text shows that the name is really written and not merely still empty.
  std::strcpy(r.name, "stale");
  // Pass 1 asks for the name alone. It has no mask bit, so the call fills it from the reply
  // although the mask it sends is 0.
  ASSERT_EQ(r.Get(c, 536, 1), 0u);
  EXPECT_STREQ(r.name, "536");
  Caller big;
  Read top;
  // The largest id is printed as unsigned. Had it been formatted from the signed field id in the
  // arguments, the text would be "-1".
  ASSERT_EQ(top.Get(big, 4294967295u, 1), 0u);
  EXPECT_STREQ(top.name, "4294967295");
}

TEST(FieldHandOver, NamesAreCutAndTextsTerminated) {
  Host &host = FieldHost();
  Answer<ZQGetFieldReturn>(host, kGetSlot, [](ZQGetFieldReturn &reply) {
    std::memset(reply.fieldName, 'n', sizeof reply.fieldName);  // no terminator in the slot
    std::memset(reply.owner, 'o', sizeof reply.owner);
    // The buffer has exactly three bytes, so reading it as a C string would run past its end. The
    // caller has to get a text with a terminator added.
    char *help = static_cast<char *>(std::malloc(3));
    std::memcpy(help, "abc", 3);  // three counted bytes, no NUL
    reply.helpText = {3, help};
    // Here the count of 4 includes the terminator. Both ways of counting have to give the caller
    // an ordinary C string, "abc" and "dia".
    reply.changeDiary = {4, zq::testhost::HeapText("dia")};  // the NUL counted
    reply.properties.count = 0;
  });
  Caller c;
  Read r;
  ASSERT_EQ(r.Get(c, 536), 0u);
  // The slot is filled to its last byte, and the caller gets 254 characters and a terminator.
  // Building a string from r.name also depends on that terminator being there.
  EXPECT_EQ(std::string(r.name), std::string(254, 'n'));
  EXPECT_EQ(std::string(r.owner), std::string(sizeof(ZQAccountName) - 1, 'o'));
  EXPECT_STREQ(r.help, "abc");
  EXPECT_STREQ(r.diary, "dia");
}

TEST(FieldHandOver, NameListIsTheRepliesHeader) {
  Host &host = FieldHost();
  // Set inside the answer, when the host builds the reply, so that the test can compare it
  // afterwards with the pointer the caller received.
  ZQName *items = nullptr;
  Answer<ZQGetListFieldNameReturn>(host, kNamesSlot, [&](ZQGetListFieldNameReturn &reply) {
    items = static_cast<ZQName *>(std::calloc(2, sizeof(ZQName)));
    std::strcpy(items[0], "A");
    std::strcpy(items[1], "B");
    reply.names = {2, items};
  });
  Caller c;
  ZQNameList names{};
  ASSERT_EQ(ZQIGetListFieldName(&c.context, "Orders", &names, &c.status), 0u);
  EXPECT_EQ(names.count, 2u);
  // The same pointer means the array changed hands and was not copied. The caller is now its only
  // owner, and the FreeNameList below is its one release; a call that also freed its reply would
  // make that a double free.
  EXPECT_EQ(names.items, items);
  EXPECT_STREQ(names.items[1], "B");
  FreeNameList(&names, 0);
  EXPECT_EQ(Sent<ZQGetListFieldNameArgs>(host, kNamesSlot).properties.count, 0u);
}

TEST(FieldHandOver, MultipleReadHandsOverParallelLists) {
  FieldHost();
  ASSERT_EQ(CreateAmount(536870920), 536870920u);
  Attributes a;
  {
    Caller c;
    Change s;
    s.help = "first help";
    // Properties need another change beside them, and the stored option 2 is read back further
    // down.
    s.option = &a.option;
    s.properties = &a.properties;
    ASSERT_EQ(s.Set(c, 536870920), 0u);
  }
  // The store has the first id and not the second, which gives the existence flags 1 and 0. Every
  // list asked for still has two entries, so index i means the same field in all of them.
  ZQNumericId askedItems[2] = {536870920, 12};
  ZQNumericIdList asked{2, askedItems};
  ZQFlagByteList flags{};
  ZQIntList options{}, fourths{};
  ZQTextList help{}, diaries{};
  ZQPropertyListList properties{};
  Caller c;
  ASSERT_EQ(ZQIGetMultipleFields(&c.context, "Orders", &asked, &flags, nullptr, nullptr, nullptr,
                                 nullptr, &options, nullptr, &fourths, nullptr, nullptr, nullptr,
                                 nullptr, &help, nullptr, nullptr, nullptr, nullptr, &properties,
                                 &c.status),
            0u);
  ASSERT_EQ(flags.count, 2u);
  EXPECT_EQ(flags.items[0], 1);
  EXPECT_EQ(flags.items[1], 0);
  ASSERT_EQ(options.count, 2u);
  EXPECT_EQ(options.items[0], 2u);
  ASSERT_EQ(help.count, 2u);
  EXPECT_STREQ(help.items[0], "first help");
  ASSERT_EQ(properties.count, 2u);  // asked for without the diaries
  ASSERT_EQ(properties.items[0].count, 1u);
  EXPECT_EQ(properties.items[0].items[0].propertyId, 90u);
  // The diaries were not handed to the call, so this list stays as the test set it up. It sits
  // beside the properties to show that one arrives without the other.
  EXPECT_EQ(diaries.count, 0u);
  EXPECT_EQ(diaries.items, nullptr);
  FreeFlagByteList(&flags, 0);
  FreeIntList(&options, 0);
  FreeIntList(&fourths, 0);
  FreeTextList(&help, 0);
  FreePropertyListList(&properties, 0);
}

// --- The frame's departures

TEST(FieldFailures, RefusalAndFailedProcedureReportTheirNames) {
  Host &host = FieldHost();
  const uint32_t id = CreateAmount(536870920);
  Attributes a;
  ZQNumericId twoItems[1] = {536870920};
  ZQNumericIdList two{1, twoItems};
  struct Case {
    const char *name;
    uint16_t slot;
    // The number the call passes when it asks the cache-change permission. Each changing call has
    // its own; the four reads ask for none and skip the first half of the loop.
    uint32_t permission;  // 0: none asked
    std::function<uint32_t(Caller &)> call;
  };
  const std::vector<Case> cases = {
      {"ZQISetField", kSetSlot, 13,
       [&](Caller &c) {
         // Gives every argument that is copied before the host is called, so the failing run also
         // goes through the release of these copies, and a forgotten one shows up as a leak.
         Change s;
         s.value = &a.value;
         s.permissions = &a.permissions;
         s.limit = &a.limit;
         s.display = &a.display;
         s.properties = &a.properties;
         return s.Set(c, id);
       }},
      {"ZQICreateField", kCreateSlot, 14,
       [&](Caller &c) {
         Create k;
         k.id = 536870999;
         k.value = &a.value;
         k.permissions = &a.permissions;
         k.properties = &a.properties;
         return k.Run(c);
       }},
      {"ZQIDeleteField", kDeleteSlot, 43,
       [&](Caller &c) { return ZQIDeleteField(&c.context, "Orders", id, 0, &c.status); }},
      {"ZQIDeleteMultipleFields", kDeleteSeveralSlot, 56,
       [&](Caller &c) { return ZQIDeleteMultipleFields(&c.context, "Orders", &two, 0, &c.status); }},
      {"ZQIGetField", kGetSlot, 0, [&](Caller &c) { return Read{}.Get(c, id); }},
      {"ZQIGetListField", kListSlot, 0,
       [&](Caller &c) {
         ZQNumericIdList out{};
         return ZQIGetListField(&c.context, "Orders", 0, 0, nullptr, &out, &c.status);
       }},
      {"ZQIGetListFieldName", kNamesSlot, 0,
       [&](Caller &c) {
         ZQNameList out{};
         return ZQIGetListFieldName(&c.context, "Orders", &out, &c.status);
       }},
      {"ZQIGetMultipleFields", kMultipleSlot, 0,
       [&](Caller &c) {
         ZQFlagByteList f{};
         return ZQIGetMultipleFields(&c.context, "Orders", &two, &f, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, &c.status);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    if (k.permission != 0) {
      host.ClearCalls();
      host.SetPermission(0);
      Caller c;
      EXPECT_EQ(k.call(c), 2u);
      EXPECT_EQ(c.status.Entries(),
                (Entries{{2, 9905,
                          std::string(k.name) + " - Cache Changing call from a Non-Admin thread"}}));
      // A refusal ends the call right after the question: there is no begin, no procedure and
      // therefore no end.
      EXPECT_EQ(Bracket(host), std::vector<uint16_t>{kPermission});
      EXPECT_EQ(host.CallsOf(kPermission).at(0).first, k.permission);
      // The host is shared by all cases, so the permission is granted again; otherwise the second
      // half would be refused before it reached the procedure.
      host.SetPermission(1);
    }
    host.ClearCalls();
    // The procedure returns 0 and leaves an entry as well. The caller must see only 9905 with the
    // name of the call, because the reply of a failed procedure is not merged.
    host.SetAnswer(k.slot, 0);
    host.SetReplyStatus(k.slot, {{1, 77, "not merged", ""}});
    Caller c;
    EXPECT_EQ(k.call(c), 2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, k.name}}));
    // The end call follows a failed procedure too. Without it the begin would stay open.
    const std::vector<uint16_t> bracketed =
        k.permission != 0 ? std::vector<uint16_t>{kPermission, kBegin, k.slot, kEnd}
                          : std::vector<uint16_t>{kBegin, k.slot, kEnd};
    EXPECT_EQ(Bracket(host), bracketed);
    // Both settings belong to the slot and outlast the case, so they are put back before the next
    // one runs.
    host.SetAnswer(k.slot, 1);
    host.SetReplyStatus(k.slot, {});
  }
}

TEST(FieldFailures, WorkflowCallsResetSendNoContextAndDoNotMerge) {
  Host &host = FieldHost();
  const uint32_t id = CreateAmount(536870920);
  host.SetEcho(11, 12);
  // Puts a warning into the list as if from an earlier call. The entry is on the heap, so whoever
  // holds the pointer last has to free it.
  auto prefilled = [](Status &s) {
    s.count = 1;
    s.entries = static_cast<ZQStatusEntry *>(std::calloc(1, sizeof(ZQStatusEntry)));
    s.entries[0].severity = 1;
    s.entries[0].messageNumber = 1;
  };
  {
    Status status;
    prefilled(status);
    // The call sets the list back without freeing it, so this copy of the pointer is the only way
    // left to release the entry.
    ZQStatusEntry *earlier = status.entries;
    Read r;
    host.ClearCalls();
    ASSERT_EQ(r.WfGet(status, id), 0u);
    std::free(earlier);  // the reset forgets the caller's entries
    EXPECT_EQ(status.count, 0u);
    // One single call: the workflow read asks for no version, no permission and no begin or end,
    // so the raw slots are compared here without the filter in Bracket.
    EXPECT_EQ(Slots(host.Calls()), std::vector<uint16_t>{kWfGetSlot});
    EXPECT_TRUE(host.Calls()[0].thirdNull);
    const auto &sent = Sent<ZQGetFieldArgs>(host, kWfGetSlot);
    // With no context to take them from, the control fields go out as zeros.
    EXPECT_EQ(sent.control.firstNumber, 0u);
    EXPECT_EQ(sent.control.time, 0);
    EXPECT_EQ(sent.mask, 511u);
    EXPECT_EQ(Slot(r.name), "Amount");
  }
  {
    Status status;
    ZQNumericIdList ids{4, nullptr};
    host.ClearCalls();
    // The 3 and the 99 differ so that a swap would show: the first has to arrive as the number,
    // the second as the timestamp. The count of 4 in ids is stale and is replaced by the one
    // stored field.
    ASSERT_EQ(ZQIWfGetListField("Orders", 3, 99, &ids, &status), 0u);
    EXPECT_EQ(Slots(host.Calls()), std::vector<uint16_t>{kWfListSlot});
    const auto &sent = Sent<ZQGetListFieldArgs>(host, kWfListSlot);
    EXPECT_EQ(sent.number, 3u);
    EXPECT_EQ(sent.timestamp, 99);
    EXPECT_EQ(sent.properties.count, 0u);
    EXPECT_EQ(sent.control.firstNumber, 0u);
    ASSERT_EQ(ids.count, 1u);
    FreeNumericIdList(&ids, 0);
  }
  for (uint16_t slot : {kWfGetSlot, kWfListSlot}) {
    SCOPED_TRACE(slot);
    host.SetAnswer(slot, 0);
    // Even an error of the host's own, severity 2, is dropped when the procedure returns 0. The
    // caller gets 9905 with the name of the workflow call and nothing else.
    host.SetReplyStatus(slot, {{2, 77, "host's", ""}});
    Status status;
    Read r;
    ZQNumericIdList ids{};
    const uint32_t rc = slot == kWfGetSlot ? r.WfGet(status, id)
                                           : ZQIWfGetListField("Orders", 0, 0, &ids, &status);
    EXPECT_EQ(rc, 2u);
    EXPECT_EQ(status.Entries(),
              (Entries{{2, 9905, slot == kWfGetSlot ? "ZQIWfGetField" : "ZQIWfGetListField"}}));
    host.SetAnswer(slot, 1);
    host.SetReplyStatus(slot, {});
  }
}

TEST(FieldFailures, EchoIsCopiedAfterSuccess) {
  Host &host = FieldHost();
  host.SetEcho(11, 12);
  Caller c;
  uint32_t id = 536870920;
  Create k;
  // Passes an id variable of the test, so the member k.id stays 0 and plays no part.
  ASSERT_EQ(k.Run(c, &id), 0u);
  // The context started out zeroed, so 11 and 12 can only come from the host's echo in the reply.
  EXPECT_EQ(c.context.firstWord, 11u);
  EXPECT_EQ(c.context.secondWord, 12u);
}

// The copies of inputs fail one allocation after another: the call ends with the copy's number
// before the host, and nothing leaks.
TEST(FieldFailures, FailedInputCopiesReturnTheirNumber) {
  Host &host = FieldHost();
  const uint32_t id = CreateAmount(536870920);
  host.SetLogging(false);  // snapshots would allocate through the seam, and so would the store
  // Fixed empty answers stand in for the field store, so the allocations that are made to fail
  // belong to the call and not to the host.
  Answer<ZQStatusReturn>(host, kSetSlot, [](ZQStatusReturn &) {});
  Answer<ZQCreateFieldReturn>(host, kCreateSlot, [](ZQCreateFieldReturn &) {});
  Attributes a;
  ZQNumericId idItems[2] = {536870920, 4};
  ZQNumericIdList ids{2, idItems};
  struct Case {
    const char *what;
    std::function<uint32_t(Caller &)> call;
  };
  const std::vector<Case> cases = {
      {"set",
       [&](Caller &c) {
         // Value, permissions, limit, display and properties each need a copy with memory of its
         // own, so every one of them adds points at which the call can fail. By then some earlier
         // copies exist and have to be released.
         Change s;
         s.value = &a.value;
         s.permissions = &a.permissions;
         s.limit = &a.limit;
         s.display = &a.display;
         s.properties = &a.properties;
         return s.Set(c, id);
       }},
      {"create",
       [&](Caller &c) {
         Create k;
         k.id = 536870921;
         k.value = &a.value;
         k.permissions = &a.permissions;
         k.limit = &a.limit;
         k.display = &a.display;
         k.properties = &a.properties;
         return k.Run(c);
       }},
      {"delete several",
       [&](Caller &c) {
         Answer<ZQStatusReturn>(host, kDeleteSeveralSlot, [](ZQStatusReturn &) {});
         return ZQIDeleteMultipleFields(&c.context, "Orders", &ids, 0, &c.status);
       }},
      {"multiple",
       [&](Caller &c) {
         Answer<ZQGetMultipleFieldsReturn>(host, kMultipleSlot,
                                           [](ZQGetMultipleFieldsReturn &) {});
         ZQFlagByteList f{};
         return ZQIGetMultipleFields(&c.context, "Orders", &ids, &f, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, &c.status);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // Runs the body again and again with another allocation failing each time. A run in which
    // nothing was made to fail has to succeed with 0, which shows that the arguments are valid and
    // that 300 comes from the allocation alone.
    const int points = zq::test::ForEachAllocationFailure([&] {
      Caller c;
      const uint32_t r = k.call(c);
      if (!zq::test::InjectedFailure()) {
        EXPECT_EQ(r, 0u);
        return;
      }
      EXPECT_EQ(r, 300u);
      // The copy's number is only returned. No entry is added, since adding one would need memory
      // again.
      EXPECT_EQ(c.status.count, 0u);
    });
    // Guards against a loop that tests nothing: with no failing point at all, the checks above
    // would never have seen a failed copy.
    EXPECT_GE(points, 1);
  }
  host.SetLogging(true);
}

}  // namespace
