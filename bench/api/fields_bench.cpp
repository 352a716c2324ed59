// The multiple-field calls against their work done by hand on the test host: a change of 1,000
// fields (names, help texts, text defaults, property lists) against the same record built with
// the same copy routines, the procedure called and the record released; a read of 1,000 fields
// with every output against the procedure called directly, the lists moved by header and the
// two text lists moved by hand.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "bench/support/ratio.h"
#include "charset/charset_bounds.h"
#include "testhost/replies.h"
#include "testhost/testhost.h"

namespace {

using zq::testhost::Binding;
using zq::testhost::Call;
using zq::testhost::Host;

constexpr uint32_t kFields = 1000;
// Each slot serves twice: TheHost binds a handler under it, and Procedure indexes the host table
// with it. The API call and the hand-made call therefore end in the same handler.
constexpr uint16_t kSetSlot = 1659, kGetSlot = 1549;
char gSchema[] = "Orders";

// Builds a binding whose handler casts the raw result to Result and lets fill write into it. The
// status offset is taken from the same type, so Result must be the record that callers of the
// bound slot really pass. The lambda holds its own copy of fill and does not depend on the
// argument staying alive.
template <class Result>
Binding Answer(std::function<void(Result &)> fill) {
  Binding b;
  b.statusOffset = offsetof(Result, status);
  b.echo = true;
  b.handler = [fill](const Call &, void *, void *result) {
    fill(*static_cast<Result *>(result));
    return 1u;
  };
  return b;
}

// Zeroed memory, so elements that a fill leaves alone read as null pointers and zero counts. It
// comes from calloc because these arrays are later released with free, which new[] would not
// allow.
template <class T>
T *Items(uint32_t n) {
  return static_cast<T *>(std::calloc(n, sizeof(T)));
}

ZQCountedStringList HostTexts(uint32_t n) {
  ZQCountedStringList list{n, Items<ZQCountedString>(n)};
  // The length 12 is the 11 characters of the text plus one for a terminator. MoveTexts depends on
  // this, since it passes the bytes on and drops the length.
  for (uint32_t i = 0; i < n; ++i) list.items[i] = {12, zq::testhost::HeapText("a help text")};
  return list;
}

// What a server answers to a read of every output of kFields fields.
void FillRead(ZQGetMultipleFieldsReturn &r) {
  // Runs on each call of the procedure and allocates a fresh reply, because the receiver takes the
  // lists over and frees them. Both read benchmarks pay this cost, so it weighs equally on either
  // side of their ratio.
  const uint32_t n = kFields;
  r.flags = {n, Items<ZQFlagByte>(n)};
  r.fieldIds = {n, Items<ZQNumericId>(n)};
  r.names = {n, Items<ZQName>(n)};
  r.mappings = {n, Items<ZQFieldMapping>(n)};
  for (ZQIntList *l : {&r.dataTypes, &r.options, &r.createModes, &r.fourths}) {
    *l = {n, Items<uint32_t>(n)};
  }
  r.defaultValues = {n, Items<ZQValue>(n)};
  r.permissions = {n, Items<ZQPermissionList>(n)};
  r.limits = {n, Items<ZQFieldLimit>(n)};
  r.displays = {n, Items<ZQDisplayInstanceList>(n)};
  r.helpTexts = HostTexts(n);
  r.timestamps = {n, Items<ZQTimestamp>(n)};
  r.owners = {n, Items<ZQAccountName>(n)};
  r.lastChangedBy = {n, Items<ZQAccountName>(n)};
  r.changeDiaries = HostTexts(n);
  r.properties = {n, Items<ZQPropertyList>(n)};
  for (uint32_t i = 0; i < n; ++i) {
    // Consecutive ids, from 536870913 for the first field to 536871912 for the last; Change
    // numbers its fields the same way.
    r.fieldIds.items[i] = static_cast<ZQNumericId>(536870913 + i);
    std::strcpy(r.names.items[i], "a field name");
  }
}

// The initializer of the static reference runs on the first call only; later calls just return the
// host. Benchmarks call this before their loop so that the setup stays out of the timing.
Host &TheHost() {
  static Host &host = []() -> Host & {
    Host &h = Host::Instance();
    h.Reset();
    // The fill is empty, so the handler adds no per-field statuses and the change is measured
    // without the cost of building a reply.
    h.Bind(kSetSlot, Answer<ZQStatusListListReturn>([](ZQStatusListListReturn &) {}));
    h.Bind(kGetSlot, Answer<ZQGetMultipleFieldsReturn>(FillRead));
    // Call logging is switched off so that it does not add to the measured time of either side.
    h.SetLogging(false);
    ZQStatusList status{};
    ZQIInitialization(&h.Table(), &status);
    zq::api::StoreServerCharset(65);
    return h;
  }();
  return host;
}

// Goes through TheHost so that the bindings exist before the table is read. The pointer comes from
// the table that was given to ZQIInitialization.
ZQHostProcedure Procedure(uint16_t slot) {
  return reinterpret_cast<ZQHostProcedure>(TheHost().Table().entries[slot].function);
}

// The caller's lists of a change of every field: a name, a help text, a text default and a
// property list each.
struct Change {
  // The vectors own the storage and the list headers further down only point into it. The object
  // also points into itself, through property and text, so a copy would still refer to the
  // original's members.
  std::vector<ZQNumericId> idItems;
  std::vector<std::string> nameTexts;
  std::vector<char *> nameItems, helpItems;
  std::vector<ZQValue> values;
  std::vector<void *> valueItems;
  ZQPropertyValue property{};
  std::vector<ZQPropertyList> propertyItems;
  char help[32] = "what the field holds";
  char text[32] = "a default text";
  ZQNumericIdList ids{};
  ZQTextList names{}, helpTexts{};
  ZQPointerList defaults{};
  ZQPropertyListList properties{};

  // The vectors get their full size here and must not grow afterwards. nameItems points at the
  // characters of nameTexts, which for short strings such as "Field 7" may lie inside the string
  // objects, and valueItems points at the elements of values; a reallocation would leave both
  // dangling.
  Change() : idItems(kFields), nameTexts(kFields), nameItems(kFields), helpItems(kFields),
             values(kFields), valueItems(kFields), propertyItems(kFields) {
    property.propertyId = 90;
    property.value.kind = 4;
    property.value.u.text = text;
    for (uint32_t i = 0; i < kFields; ++i) {
      idItems[i] = static_cast<ZQNumericId>(536870913 + i);
      nameTexts[i] = "Field " + std::to_string(i);
      nameItems[i] = nameTexts[i].data();
      helpItems[i] = help;
      values[i] = {};
      values[i].kind = 4;
      values[i].u.text = text;
      valueItems[i] = &values[i];
      // Each field gets a list of one property, and all of these lists share the single property
      // member. Nothing here may be freed through the lists.
      propertyItems[i] = {1, &property};
    }
    ids = {kFields, idItems.data()};
    names = {kFields, nameItems.data()};
    helpTexts = {kFields, helpItems.data()};
    defaults = {kFields, valueItems.data()};
    properties = {kFields, propertyItems.data()};
  }
};

// The inputs are built once, outside the loop, and reused. The two status lists start empty in
// each iteration and are released in it, so results do not pile up. The null arguments leave the
// other attributes out of the change.
void SetMultipleFields(benchmark::State &state) {
  TheHost();
  Change c;
  ZQCallContext context{};
  for (auto _ : state) {
    ZQStatusList status{};
    ZQStatusListList perField{};
    benchmark::DoNotOptimize(ZQISetMultipleFields(
        &context, gSchema, &c.ids, &c.names, nullptr, nullptr, nullptr, nullptr, &c.defaults,
        nullptr, nullptr, nullptr, &c.helpTexts, nullptr, nullptr, nullptr, &c.properties,
        &perField, &status));
    FreeStatusListList(&perField, 0);
    FreeStatusList(&status, 0);
  }
}

void SetMultipleFieldsByHand(benchmark::State &state) {
  auto procedure = Procedure(kSetSlot);
  Change c;
  for (auto _ : state) {
    ZQSetMultipleFieldsArgs args;
    ZQStatusListListReturn result;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&result);
    args.schema = gSchema;
    // The ids are duplicated although the caller's list would stay valid, so that the hand-made
    // side makes this copy too; it is freed after the call.
    DupNumericIdList(&args.fieldIds, &c.ids);
    const uint32_t n = kFields;
    args.names = {n, Items<ZQName>(n)};
    args.defaults = {n, Items<ZQValue>(n)};
    args.helpTexts = {n, Items<ZQCountedString>(n)};
    args.properties = {n, Items<ZQPropertyList>(n)};
    args.changeMasks = {n, Items<uint32_t>(n)};
    for (uint32_t i = 0; i < n; ++i) {
      // The limit leaves the last byte of the slot untouched. Items zeroed it, so even a name that
      // fills the slot stays terminated.
      CharsetSafeCopy(args.names.items[i], c.nameItems[i], sizeof(ZQName) - 1);
      DupValue(&args.defaults.items[i], &c.values[i]);
      // The help text is borrowed, not copied: the entry points at c.help with length 21, 20
      // characters and the terminator.
      args.helpTexts.items[i] = {static_cast<uint32_t>(std::strlen(c.help) + 1), c.help};
      DupPropertyList(&args.properties.items[i], &c.propertyItems[i]);
      // Four bits, 4641 in sum, the same for each field; four lists of new content go with them.
      args.changeMasks.items[i] = 1 | 32 | 512 | 4096;
    }
    benchmark::DoNotOptimize(procedure(&args, &result, nullptr));
    FreeNameList(&args.names, 0);
    FreeValueList(&args.defaults, 0);
    // Only the array is freed, because its entries point into the Change object. Releasing the
    // texts as well would free memory that was never allocated on its own.
    std::free(args.helpTexts.items);
    FreePropertyListList(&args.properties, 0);
    FreeIntList(&args.changeMasks, 0);
    FreeNumericIdList(&args.fieldIds, 0);
    FreeStatusListList(&result.fieldStatus, 0);
    FreeStatusList(&result.status, 0);
  }
}

// Every output of a read of several fields, released after each iteration.
struct Outputs {
  ZQFlagByteList flags{};
  ZQNumericIdList ids{};
  ZQNameList names{};
  ZQFieldMappingList mappings{};
  ZQIntList types{}, options{}, modes{}, fourths{};
  ZQValueList values{};
  ZQPermissionListList permissions{};
  ZQFieldLimitList limits{};
  ZQDisplayInstanceListList displays{};
  ZQTextList help{}, diaries{};
  ZQTimestampList times{};
  ZQAccountNameList owners{}, changers{};
  ZQPropertyListList properties{};

  // The same object serves all iterations, so the two lists freed by hand are also reset;
  // otherwise their headers would keep pointing at freed memory.
  void Release() {
    FreeFlagByteList(&flags, 0);
    FreeNumericIdList(&ids, 0);
    FreeNameList(&names, 0);
    std::free(mappings.items);
    mappings = {};
    for (ZQIntList *l : {&types, &options, &modes, &fourths}) FreeIntList(l, 0);
    FreeValueList(&values, 0);
    FreePermissionListList(&permissions, 0);
    FreeFieldLimitList(&limits, 0);
    FreeDisplayInstanceListList(&displays, 0);
    FreeTextList(&help, 0);
    FreeTextList(&diaries, 0);
    std::free(times.items);
    times = {};
    FreeAccountNameList(&owners, 0);
    FreeAccountNameList(&changers, 0);
    FreePropertyListList(&properties, 0);
  }
};

// Asks for all outputs, so the call has to hand over each list that FillRead built. Release is
// part of the timed loop here and in the direct variant.
void GetMultipleFields(benchmark::State &state) {
  TheHost();
  ZQCallContext context{};
  Outputs o;
  for (auto _ : state) {
    ZQStatusList status{};
    benchmark::DoNotOptimize(ZQIGetMultipleFields(
        &context, gSchema, nullptr, &o.flags, &o.ids, &o.names, &o.mappings, &o.types,
        &o.options, &o.modes, &o.fourths, &o.values, &o.permissions, &o.limits, &o.displays,
        &o.help, &o.times, &o.owners, &o.changers, &o.diaries, &o.properties, &status));
    o.Release();
    FreeStatusList(&status, 0);
  }
}

// Hands a list over by copying its count and pointer, at a cost independent of the number of
// elements. Clearing the source leaves one owner. Both sides must have the same type, which is why
// the counted texts need MoveTexts.
template <class T>
void MoveHeader(T &to, T &from) {
  to = from;
  from = {};
}

// Keeps the text buffers and frees only the array of counted entries around them. The count must
// be read before the source is cleared.
ZQTextList MoveTexts(ZQCountedStringList &from) {
  ZQTextList to{from.count, Items<char *>(from.count)};
  for (uint32_t i = 0; i < from.count; ++i) to.items[i] = from.items[i].bytes;
  std::free(from.items);
  from = {};
  return to;
}

void GetMultipleFieldsDirect(benchmark::State &state) {
  auto procedure = Procedure(kGetSlot);
  Outputs o;
  for (auto _ : state) {
    ZQGetMultipleFieldsArgs args;
    ZQGetMultipleFieldsReturn r;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&r);
    args.formName = gSchema;
    // In binary this is bits 0 to 15 and bit 17, with bit 16 clear. The bound handler ignores the
    // arguments and fills all lists whatever the mask says.
    args.mask = 196607;
    benchmark::DoNotOptimize(procedure(&args, &r, nullptr));
    MoveHeader(o.flags, r.flags);
    MoveHeader(o.ids, r.fieldIds);
    MoveHeader(o.names, r.names);
    MoveHeader(o.mappings, r.mappings);
    MoveHeader(o.types, r.dataTypes);
    MoveHeader(o.options, r.options);
    MoveHeader(o.modes, r.createModes);
    MoveHeader(o.fourths, r.fourths);
    MoveHeader(o.values, r.defaultValues);
    MoveHeader(o.permissions, r.permissions);
    MoveHeader(o.limits, r.limits);
    MoveHeader(o.displays, r.displays);
    o.help = MoveTexts(r.helpTexts);
    MoveHeader(o.times, r.timestamps);
    MoveHeader(o.owners, r.owners);
    MoveHeader(o.changers, r.lastChangedBy);
    o.diaries = MoveTexts(r.changeDiaries);
    MoveHeader(o.properties, r.properties);
    // The status list is not moved into the outputs, so it is released from the reply itself.
    FreeStatusList(&r.status, 0);
    o.Release();
  }
}

BENCHMARK(SetMultipleFields);
BENCHMARK(SetMultipleFieldsByHand);
BENCHMARK(GetMultipleFields);
BENCHMARK(GetMultipleFieldsDirect);

}  // namespace

int main(int argc, char **argv) {
  // The pairs name benchmarks by their registered function names, so renaming a function means
  // changing its string here too. The API call comes first and the hand-made work second, as in
  // the label.
  return zq::bench::RunWithRatios(argc, argv, [](const zq::bench::RatioReporter &) {
    zq::bench::RatioPairs pairs;
    pairs.emplace_back("SetMultipleFields", "SetMultipleFieldsByHand",
                       "change of 1,000 fields / record built by hand");
    pairs.emplace_back("GetMultipleFields", "GetMultipleFieldsDirect",
                       "read of 1,000 fields, every output / direct host call and moves");
    return pairs;
  });
}
