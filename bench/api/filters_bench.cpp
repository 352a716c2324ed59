// The filter operations against doing their work directly, on the test host: a read of 1,000
// filters with every output asked against the host's procedure called with a prepared record and
// a hand-written hand-over doing the same conversions; a change of 100 actions and a 20-name
// schema reference against hand-written copies around the same procedure.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "bench/support/host_answer.h"
#include "bench/support/ratio.h"
#include "testhost/replies.h"
#include "testhost/testhost.h"

namespace {

using zq::bench::Answer;
using zq::testhost::Host;

// kFilters sizes the reply of the read; the two counts below size the inputs of the change. The
// labels in main repeat these numbers as text and must be kept in step.
constexpr uint32_t kFilters = 1000;
constexpr uint32_t kActions = 100;
constexpr uint32_t kSchemaNames = 20;

template <class T>
T *Items(uint32_t n) {
  return static_cast<T *>(std::calloc(n, sizeof(T)));
}

// The element type is derived from the list's items pointer, so one template serves integer and
// timestamp lists alike. The value is converted to that type on assignment.
template <class List>
List Numbers(uint32_t n, uint32_t value) {
  List list{n, Items<std::remove_pointer_t<decltype(List::items)>>(n)};
  for (uint32_t i = 0; i < n; ++i) list.items[i] = value;
  return list;
}

// For lists whose elements are fixed character arrays. strcpy does not check the size, so the text
// with its terminator must fit the slot; the longest one used here, "a filter of the benchmark",
// needs 26 bytes.
template <class List>
List Slots(uint32_t n, const char *text) {
  List list{n, Items<std::remove_pointer_t<decltype(List::items)>>(n)};
  for (uint32_t i = 0; i < n; ++i) std::strcpy(list.items[i], text);
  return list;
}

// The host's reply of kFilters filters: every list filled, schema references in the host's form.
void FillMultiple(ZQGetMultipleFiltersReturn &r) {
  const uint32_t n = kFilters;
  r.flags = {n, Items<ZQFlagByte>(n)};
  r.names = Slots<ZQNameList>(n, "a filter of the benchmark");
  r.orders = Numbers<ZQIntList>(n, 500);
  r.forms = {n, Items<ZQWorkflowSchemaRef>(n)};
  for (uint32_t i = 0; i < n; ++i) {
    // The reference holds a pointer to a separately allocated counted list, so there are three
    // levels to free later: the texts, the array and this header.
    auto *counted = Items<ZQCountedStringList>(1);
    *counted = zq::testhost::CountedStrings({"Orders", "Lines"});
    r.forms.items[i].kind = 1;
    // The member is declared for the caller's name list, while the host's form stores a pointer to
    // a counted list there. Copying the pointer's bytes avoids an assignment between unrelated
    // pointer types; NamesFromHost reads it back the same way.
    std::memcpy(static_cast<void *>(&r.forms.items[i].u.names), &counted, sizeof counted);
  }
  r.executeMasks = Numbers<ZQIntList>(n, 3);
  r.enables = Numbers<ZQIntList>(n, 1);
  r.qualifiers = {n, Items<ZQQualifierStruct>(n)};
  r.actions = {n, Items<ZQFilterActionList>(n)};
  r.elseActions = {n, Items<ZQFilterActionList>(n)};
  // Each filter gets one qualifier and one action with its own heap text, so releasing the reply
  // frees a text per filter. The else lists stay zeroed, that is, empty.
  for (uint32_t i = 0; i < n; ++i) {
    r.qualifiers.items[i].operation = 5;
    r.qualifiers.items[i].u.id = i;
    r.actions.items[i] = {1, Items<ZQFilterAction>(1)};
    r.actions.items[i].items[0].kind = 3;
    r.actions.items[i].items[0].u.text = zq::testhost::HeapText("an action's text");
  }
  r.helpTexts = zq::testhost::CountedStrings(std::vector<std::string>(n, "the help of a filter"));
  r.timestamps = Numbers<ZQTimestampList>(n, 1700000000);
  r.owners = Slots<ZQAccountNameList>(n, "owner");
  r.lastChangedBy = Slots<ZQAccountNameList>(n, "changer");
  r.changeDiaries = zq::testhost::CountedStrings(std::vector<std::string>(n, "a diary line"));
  r.properties = {n, Items<ZQPropertyList>(n)};
  r.extraNumbers = Numbers<ZQIntList>(n, 7);
  r.extraNames = Slots<ZQNameList>(n, "trailing");
}

// Bindings are made once, on the first call, before the host is passed to Installed. The second
// one has an empty fill, so a change gets its reply without added content.
Host &TheHost() {
  static Host &host = []() -> Host & {
    Host &h = Host::Instance();
    h.Reset();
    h.Bind(1629, Answer<ZQGetMultipleFiltersReturn>(FillMultiple));
    h.Bind(1556, Answer<ZQStatusReturn>([](ZQStatusReturn &) {}));
    return zq::bench::Installed(h);
  }();
  return host;
}

ZQHostProcedure Procedure(uint16_t slot) {
  return zq::bench::Procedure(TheHost(), slot);
}

// Every list a caller of the multiple read holds, released at the end of an iteration.
struct Held {
  ZQFlagByteList found{};
  ZQNameList names{}, trailingNames{};
  ZQIntList orders{}, executeMasks{}, enables{}, trailingNumbers{};
  ZQWorkflowSchemaRefList schemas{};
  ZQQualifierList queries{};
  ZQFilterActionListList actions{}, elseActions{};
  ZQTextList helpTexts{}, changeDiaries{};
  ZQTimestampList changed{};
  ZQAccountNameList owners{}, lastChangedBy{};
  ZQPropertyListList properties{};

  // Used by both read benchmarks, so the cost of freeing is the same on either side. The
  // timestamps are plain numbers, for which freeing the array is enough.
  void Release() {
    FreeFlagByteList(&found, 0);
    FreeNameList(&names, 0);
    FreeNameList(&trailingNames, 0);
    FreeIntList(&orders, 0);
    FreeIntList(&executeMasks, 0);
    FreeIntList(&enables, 0);
    FreeIntList(&trailingNumbers, 0);
    FreeWorkflowSchemaRefList(&schemas, 0);
    FreeQualifierList(&queries, 0);
    FreeFilterActionListList(&actions, 0);
    FreeFilterActionListList(&elseActions, 0);
    FreeTextList(&helpTexts, 0);
    FreeTextList(&changeDiaries, 0);
    std::free(changed.items);
    changed = {};
    FreeAccountNameList(&owners, 0);
    FreeAccountNameList(&lastChangedBy, 0);
    FreePropertyListList(&properties, 0);
  }
};

void GetMultipleFilters(benchmark::State &state) {
  TheHost();
  ZQCallContext context{};
  ZQStatusList status{};
  for (auto _ : state) {
    // A new holder per iteration, so that the call starts with empty outputs; it has no
    // destructor, and without the Release below each iteration would leak its lists.
    Held h;
    benchmark::DoNotOptimize(ZQIGetMultipleFilters(
        &context, 0, nullptr, &h.found, &h.names, &h.orders, &h.schemas, &h.executeMasks,
        &h.enables, &h.queries, &h.actions, &h.elseActions, &h.helpTexts, &h.changed, &h.owners,
        &h.lastChangedBy, &h.changeDiaries, &h.properties, &h.trailingNumbers, &h.trailingNames,
        &status));
    h.Release();
  }
}

// The host's counted names of a reference into a caller's name list, by hand.
void NamesFromHost(ZQWorkflowSchemaRef &ref) {
  // The pointer is read as bytes, the reverse of how FillMultiple stored it. Neither the kind nor
  // a null pointer is checked, which holds because FillMultiple always sets up the names form.
  ZQCountedStringList *counted;
  std::memcpy(&counted, &ref.u.names, sizeof counted);
  auto *names = static_cast<ZQNameList *>(std::malloc(sizeof(ZQNameList)));
  names->count = counted->count;
  // Zeroed slots supply the terminators: the copy below writes at most sizeof(ZQName) - 1 bytes
  // and no NUL of its own. "Orders" writes six bytes and the rest of the slot stays zero.
  names->items = static_cast<ZQName *>(std::calloc(counted->count, sizeof(ZQName)));
  for (uint32_t i = 0; i < counted->count; ++i) {
    std::memcpy(names->items[i], counted->items[i].bytes,
                strnlen(counted->items[i].bytes, sizeof(ZQName) - 1));
    std::free(counted->items[i].bytes);
  }
  std::free(counted->items);
  std::free(counted);
  // The host's texts, array and header are gone by now, and the reference owns the new list. From
  // here on it can be released as a caller's reference.
  ref.u.names = names;
}

// A host text list moved into a caller's, each text ending in NUL.
ZQTextList TextsFromHost(ZQCountedStringList &list) {
  ZQTextList texts{list.count, static_cast<char **>(std::calloc(list.count, sizeof(char *)))};
  for (uint32_t i = 0; i < list.count; ++i) {
    ZQCountedString &t = list.items[i];
    // The zero test must come first, since length - 1 would wrap around for an empty text. An
    // unterminated text of length 5 grows to 6 bytes and gets its NUL at index 5; a terminated one
    // passes through without a copy.
    if (t.length == 0 || t.bytes[t.length - 1] != '\0') {
      t.bytes = static_cast<char *>(std::realloc(t.bytes, t.length + 1));
      t.bytes[t.length] = '\0';
    }
    texts.items[i] = t.bytes;
  }
  // Only the array of entries is freed, as the buffers now belong to the returned list. Clearing
  // the source prevents a second release through the reply.
  std::free(list.items);
  list = {};
  return texts;
}

void GetMultipleFiltersByHand(benchmark::State &state) {
  auto procedure = Procedure(1629);
  for (auto _ : state) {
    ZQGetMultipleByNamesArgs args;
    ZQGetMultipleFiltersReturn r;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&r);
    // The count is 0 although the array has ten slots, so no name is passed. The array is only
    // needed during the call and is freed right after it.
    args.names = {0, static_cast<ZQName *>(std::calloc(10, sizeof(ZQName)))};
    args.mask = 0x7FFF;
    benchmark::DoNotOptimize(procedure(&args, &r, nullptr));
    std::free(args.names.items);
    Held h;
    // Plain header copies leave the reply and the holder pointing at the same arrays. Only the
    // holder is released, so the reply must not be freed as well.
    h.found = r.flags;
    h.names = r.names;
    h.orders = r.orders;
    // Rewrites the references in place, one by one; the array itself stays and is handed over with
    // its header on the next line.
    for (uint32_t i = 0; i < r.forms.count; ++i) NamesFromHost(r.forms.items[i]);
    h.schemas = r.forms;
    h.executeMasks = r.executeMasks;
    h.enables = r.enables;
    h.queries = r.qualifiers;
    h.actions = r.actions;
    h.elseActions = r.elseActions;
    h.helpTexts = TextsFromHost(r.helpTexts);
    h.changed = r.timestamps;
    h.owners = r.owners;
    h.lastChangedBy = r.lastChangedBy;
    h.changeDiaries = TextsFromHost(r.changeDiaries);
    h.properties = r.properties;
    h.trailingNumbers = r.extraNumbers;
    h.trailingNames = r.extraNames;
    h.Release();
  }
}

// The change's inputs: text actions, a reference of 20 names.
struct ChangeInputs {
  std::vector<ZQFilterAction> actions = std::vector<ZQFilterAction>(kActions);
  std::vector<ZQName> names = std::vector<ZQName>(kSchemaNames);
  // The items pointer can only be set in the constructor body, once the vector has its storage.
  // The schemas member then points at this list, so the object must stay where it is while it is
  // in use.
  ZQNameList nameList{kSchemaNames, nullptr};
  ZQWorkflowSchemaRef schemas{1, {}};
  char text[32] = "an action's text of the change";

  ChangeInputs() {
    // All actions share the one text buffer of this object; copies that are to be freed separately
    // need their own text.
    for (ZQFilterAction &a : actions) {
      a = {};
      a.kind = 3;
      a.u.text = text;
    }
    for (uint32_t i = 0; i < kSchemaNames; ++i) {
      std::snprintf(names[i], sizeof(ZQName), "Schema %u", i);
    }
    nameList.items = names.data();
    schemas.u.names = &nameList;
  }
};

void SetFilter(benchmark::State &state) {
  TheHost();
  ZQCallContext context{};
  ZQStatusList status{};
  ChangeInputs in;
  // A header over the vector's storage, built once. The schema reference and this list are the
  // only parts of the filter that are given; the null arguments leave the others out.
  const ZQFilterActionList actions{kActions, in.actions.data()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZQISetFilter(&context, "Route", nullptr, nullptr, &in.schemas,
                                          nullptr, nullptr, nullptr, &actions, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, &status));
  }
}

// The same copies by hand: the names into the host's counted form, each action's text.
void SetFilterByHand(benchmark::State &state) {
  auto procedure = Procedure(1556);
  ChangeInputs in;
  static char empty[] = "";
  static char name[] = "Route";
  for (auto _ : state) {
    ZQSetFilterArgs args;
    ZQStatusReturn result;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&result);
    args.name = name;
    // Two bits, 68 in sum, for the two parts given: the schema reference and the actions.
    args.mask = 4 | 64;
    // The texts that are not changed share one static array, so none of them may be freed after
    // the call.
    args.newName = args.helpText = args.owner = args.changeDiary = args.extraName = empty;
    args.enable = 1;
    auto *counted = static_cast<ZQCountedStringList *>(std::malloc(sizeof(ZQCountedStringList)));
    counted->count = kSchemaNames;
    counted->items = static_cast<ZQCountedString *>(std::malloc(kSchemaNames * sizeof(ZQCountedString)));
    for (uint32_t i = 0; i < kSchemaNames; ++i) {
      // The length includes the terminator: "Schema 7" gives 9, and the memcpy below brings the
      // NUL along.
      const size_t n = std::strlen(in.names[i]) + 1;
      counted->items[i] = {static_cast<uint32_t>(n), static_cast<char *>(std::malloc(n))};
      std::memcpy(counted->items[i].bytes, in.names[i], n);
    }
    args.forms.kind = 1;
    std::memcpy(static_cast<void *>(&args.forms.u.names), &counted, sizeof counted);
    auto *items = static_cast<ZQFilterAction *>(std::malloc(kActions * sizeof(ZQFilterAction)));
    for (uint32_t i = 0; i < kActions; ++i) {
      items[i] = in.actions[i];
      // The struct copy above took over the shared text pointer. Each entry must get its own
      // duplicate, because the cleanup frees the text of each action.
      items[i].u.text = strdup(in.actions[i].u.text);
    }
    args.actions = {kActions, items};
    benchmark::DoNotOptimize(procedure(&args, &result, nullptr));
    // Everything is freed after the procedure returns, inner buffers before the arrays that hold
    // their pointers. One iteration makes 123 allocations here: 100 action texts, 20 names, two
    // arrays and the list header.
    for (uint32_t i = 0; i < kActions; ++i) std::free(items[i].u.text);
    std::free(items);
    for (uint32_t i = 0; i < kSchemaNames; ++i) std::free(counted->items[i].bytes);
    std::free(counted->items);
    std::free(counted);
  }
}

BENCHMARK(GetMultipleFilters);
BENCHMARK(GetMultipleFiltersByHand);
BENCHMARK(SetFilter);
BENCHMARK(SetFilterByHand);

}  // namespace

int main(int argc, char **argv) {
  // The first string of a pair is the API benchmark and the second its hand-made counterpart; both
  // must match the names registered above.
  return zq::bench::RunWithRatios(argc, argv, [](const zq::bench::RatioReporter &) {
    zq::bench::RatioPairs pairs;
    pairs.emplace_back("GetMultipleFilters", "GetMultipleFiltersByHand",
                       "multiple read of 1,000 filters / direct call and hand-over by hand");
    pairs.emplace_back("SetFilter", "SetFilterByHand",
                       "change of 100 actions and 20 schema names / copies by hand");
    return pairs;
  });
}
