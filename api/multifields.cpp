// Creation and change of several fields in one call: the caller's parallel lists checked against
// each other and per element, then built into the host's list forms, which the call releases.
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "api/engine.h"
#include "api/zqi.h"
#include "charset/charset_bounds.h"
#include "common/alloc.h"

namespace zq::api {

namespace {

// Numbers that Check and Prepare stop a call with. 300 and 154 both report a list array that could
// not be allocated; which one the caller sees depends on the list being built.
constexpr uint32_t kNoIds = 178, kCountMismatch = 486, kNoFlags = 485, kBadType = 110,
                   kBadOption = 118, kBadMode = 119, kNoFieldStatus = 487, kNoMemory = 300,
                   kNoListMemory = 154, kNothingToChange = 54;

char *EmptyText() {
  static char empty[1] = "";
  return empty;
}

// A caller list's count; 0 when it is absent.
template <class List>
uint32_t CountOf(const List *list) {
  // Folding null into 0 lets the callers below treat an absent list and an empty one alike.
  return list != nullptr ? list->count : 0;
}
// Given with a non-zero count, and then of count n.
template <class List>
bool Fits(const List *list, uint32_t n) {
  // The count test comes first, so a null list is accepted before list->count could be read. With
  // n = 3, null and count 0 pass, count 3 passes and count 2 fails.
  return CountOf(list) == 0 || list->count == n;
}
template <class List>
bool Given(const List *list) {
  return CountOf(list) != 0;
}

// The elements start zeroed, and the code relies on it: skipped elements stay empty, change masks
// start without bits, and a half-filled list can be released. The operations pass the id count for
// n, which Check has made non-zero.
template <class T>
T *Array(uint32_t n) {
  return static_cast<T *>(zq_calloc(n, sizeof(T)));
}

// A name put into a 255-byte slot: at most 254 bytes, never half a character.
void PutName(char *slot, size_t size, const char *text) {
  // A null text leaves the slot as it was, which is all zero in a freshly built array and so reads
  // as an empty name.
  if (text == nullptr) return;
  CharsetSafeCopy(slot, text, size - 1);
  slot[size - 1] = '\0';
}

// The text is borrowed, not copied, and the length includes the terminator: "abc" gives length 4.
// A null text gives length 0, with a pointer to "" or null as emptyForNull asks.
ZQCountedString Counted(const char *text, bool emptyForNull) {
  if (text == nullptr) return {0, emptyForNull ? EmptyText() : nullptr};
  return {static_cast<uint32_t>(std::strlen(text) + 1), const_cast<char *>(text)};
}

// Caller elements arrive as untyped pointers, so the four bytes are copied out instead of being
// read through a cast pointer, which would assume the type and alignment.
uint32_t Word(const void *p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The field's id as the detail of a per-element error.
uint32_t ElementError(const Frame &frame, uint32_t number, const ZQNumericIdList &ids, uint32_t i) {
  return static_cast<uint32_t>(
      AddStatusWithNumber(frame.status(), 2, number, static_cast<uint32_t>(ids.items[i])));
}

// An n-element host list, each element built from the caller's element i by fill (0, or the copy's
// number). The array's own failure gives arrayError.
template <class HostList, class Fill>
int Build(HostList &list, uint32_t n, uint32_t arrayError, Fill fill) {
  using Item = std::remove_pointer_t<decltype(list.items)>;
  // The list is written straight into the request, so whatever has been built so far is reachable
  // by the request's release routine when a later step fails.
  list.items = Array<Item>(n);
  if (list.items == nullptr) return static_cast<int>(arrayError);
  // The count is set before filling so that a failure midway still releases everything. With n = 3
  // and a failure at element 1, the list has count 3: element 0 is complete and element 2 is still
  // zero.
  list.count = n;
  for (uint32_t i = 0; i < n; ++i) {
    if (int rc = fill(list.items[i], i)) return rc;
  }
  return 0;
}

// A pointer list's element i copied by dup; a null element leaves the host element empty.
template <class T, class Dup>
auto FromPointers(const ZQPointerList &pointers, Dup dup) {
  // The returned function refers to the caller's pointer list, so that list must outlive it; here
  // it is used up within the Build call it is passed to. A list with a count but no items array is
  // treated as if each element were null.
  return [&pointers, dup](T &item, uint32_t i) -> int {
    const void *element = pointers.items != nullptr ? pointers.items[i] : nullptr;
    return element != nullptr ? dup(&item, static_cast<const T *>(element)) : 0;
  };
}

// ---- Create

constexpr ReplyMember kCreateMultipleFieldsReply[] = {
    ZQ_REPLY_MEMBER(ZQCreateMultipleFieldsReturn, fieldIds, reply::Routine<FreeNumericIdList>),
    ZQ_REPLY_MEMBER(ZQCreateMultipleFieldsReturn, status, reply::Status),
};

// Holds the caller's arguments as borrowed pointers while the call runs. Check only reads them,
// Prepare turns them into args, Release frees what Prepare built, and HandOver passes the new ids
// back. Check must come first, since Build reads several lists without testing them for null.
struct CreateMultipleFieldsOp
    : Operation<ZQCreateMultipleFieldsArgs, ZQCreateMultipleFieldsReturn> {
  static constexpr Op kId = Op::CreateMultipleFields;
  static constexpr const auto &kReply = kCreateMultipleFieldsReply;

  const char *schema;
  // Both input and output, hence not const: the ids sent to the host are a copy, and HandOver
  // overwrites this header with the host's list.
  ZQNumericIdList *ids;
  const ZQFlagByteList *flags;
  const ZQTextList *names;
  const ZQFieldMappingList *mappings;
  const ZQIntList *dataTypes, *options, *createModes, *fourths;
  const ZQPointerList *defaults, *permissions, *limits, *displays;
  const ZQTextList *helpTexts, *owners, *diaries;
  const ZQPropertyListList *properties;

  // The order of the tests decides which number the caller gets when several things are wrong, so
  // moving one changes visible behaviour.
  Stop Check(Frame &frame) {
    if (ids == nullptr || ids->count == 0) return frame.Error(kNoIds);
    const uint32_t n = ids->count;
    // There are two strictness levels. Lists tested with Fits may be empty, but the flags and the
    // four number lists must have exactly n elements when present. With three ids, names of count
    // 0 pass, dataTypes of count 0 stop with 486, and null dataTypes pass here to stop below with
    // 110.
    const bool fit = (flags == nullptr || flags->count == n) && Fits(names, n) &&
                     Fits(mappings, n) && Fits(defaults, n) && Fits(permissions, n) &&
                     Fits(limits, n) && Fits(displays, n) && Fits(helpTexts, n) &&
                     Fits(owners, n) && Fits(diaries, n) && Fits(properties, n) &&
                     (dataTypes == nullptr || dataTypes->count == n) &&
                     (options == nullptr || options->count == n) &&
                     (createModes == nullptr || createModes->count == n) &&
                     (fourths == nullptr || fourths->count == n);
    if (!fit) return frame.Error(kCountMismatch);
    if (flags == nullptr) return frame.Error(kNoFlags);
    if (dataTypes == nullptr) return frame.Error(kBadType);
    for (uint32_t i = 0; i < n; ++i) {
      // Accepts 2 to 43 inclusive; 1 and 44 are refused, and the error carries the id of the first
      // field that fails.
      if (dataTypes->items[i] < 2 || dataTypes->items[i] > 43) {
        return ElementError(frame, kBadType, *ids, i);
      }
    }
    if (options == nullptr) return frame.Error(kBadOption);
    for (uint32_t i = 0; i < n; ++i) {
      // Accepts 1 to 4.
      if (options->items[i] == 0 || options->items[i] > 4) {
        return ElementError(frame, kBadOption, *ids, i);
      }
    }
    if (createModes == nullptr) return frame.Error(kBadMode);
    for (uint32_t i = 0; i < n; ++i) {
      if (createModes->items[i] != 1 && createModes->items[i] != 2) {
        return ElementError(frame, kBadMode, *ids, i);
      }
    }
    // The list must be present, but its values go to the host without a range check.
    if (fourths == nullptr) return frame.Error(kBadOption);
    // The scan stops after 255 bytes, however long the text is. A schema name of 254 bytes passes;
    // one of 255 or more is refused.
    if (schema != nullptr && strnlen(schema, 255) > 254) return frame.Error(103);
    return {};
  }

  Stop Prepare(Frame &frame) {
    // A non-zero result may come from a copy routine or be an array error from the helper; either
    // way it becomes the call's error number.
    if (int rc = Build(frame)) return frame.Error(static_cast<uint32_t>(rc));
    return {};
  }

  // Fills args list by list and stops at the first failure, leaving the finished parts in args for
  // Release. This member hides the namespace function of the same name, which is why the calls
  // below are written api::Build.
  int Build(Frame &) {
    const uint32_t n = ids->count;
    // The const is cast away only to fit the member's type; the text stays the caller's and the
    // release routine does not touch it.
    args.schema = const_cast<char *>(schema != nullptr ? schema : EmptyText());
    // A copy of its own, so releasing the request cannot free the list the caller passed in.
    if (int rc = DupNumericIdList(&args.fieldIds, ids)) return rc;
    if (int rc = DupFlagByteList(&args.reserveIds, flags)) return rc;
    if (Given(names)) {
      if (int rc = api::Build(args.names, n, kNoMemory, [this](ZQName &slot, uint32_t i) {
            PutName(slot, sizeof slot, names->items[i]);
            return 0;
          })) {
        return rc;
      }
    }
    if (mappings != nullptr) args.mappings = *mappings;  // the caller's, not copied
    // These four need no Given test: Check has refused the call if one of them is null or has a
    // count other than n.
    for (auto [to, from] : {std::pair{&args.dataTypes, dataTypes}, {&args.options, options},
                            {&args.createModes, createModes}, {&args.fourthSettings, fourths}}) {
      if (int rc = DupIntList(to, from)) return rc;
    }
    // From here on, a failure is carried in rc and each later step is skipped, so the first error
    // is the one returned.
    int rc = 0;
    if (rc == 0 && Given(defaults)) {
      rc = api::Build(args.defaults, n, kNoMemory, FromPointers<ZQValue>(*defaults, DupValue));
    }
    if (rc == 0 && Given(permissions)) {
      // When the array itself cannot be allocated, permissions, limits and displays report 154
      // while the other lists report 300. A failing element copy returns its own number in both
      // cases.
      rc = api::Build(args.permissions, n, kNoListMemory,
                      FromPointers<ZQPermissionList>(*permissions, DupPermissionList));
    }
    if (rc == 0 && Given(limits)) {
      rc = api::Build(args.limits, n, kNoListMemory,
                      FromPointers<ZQFieldLimit>(*limits, DupFieldLimit));
    }
    if (rc == 0 && Given(displays)) {
      rc = api::Build(args.displays, n, kNoListMemory,
                      FromPointers<ZQDisplayInstanceList>(*displays, DupDisplayInstanceList));
    }
    if (rc == 0 && Given(helpTexts)) {
      rc = api::Build(args.helpTexts, n, kNoMemory, [this](ZQCountedString &t, uint32_t i) {
        // A null help text becomes length 0 with a pointer to "", so the host gets a non-null
        // pointer for each field. The caller's texts must stay alive until the host call has
        // returned.
        t = Counted(helpTexts->items[i], true);
        return 0;
      });
    }
    if (rc == 0 && Given(owners)) {
      rc = api::Build(args.owners, n, kNoMemory, [this](ZQAccountName &slot, uint32_t i) {
        PutName(slot, sizeof slot, owners->items[i]);
        return 0;
      });
    }
    if (rc == 0 && Given(diaries)) {
      rc = api::Build(args.diaries, n, kNoMemory, [this](ZQCountedString &t, uint32_t i) {
        t = Counted(diaries->items[i], true);
        return 0;
      });
    }
    if (rc == 0 && Given(properties)) {
      rc = api::Build(args.properties, n, kNoMemory, [this](ZQPropertyList &p, uint32_t i) {
        // Property lists are stored by value in the caller's list, so there is no null element to
        // skip and each of the n is copied.
        return DupPropertyList(&p, &properties->items[i]);
      });
    }
    return rc;
  }

  // Also has to cope with a request that Build left half done, which works because each list's
  // count and array are set together.
  void Release() { FreeCreateMultipleFieldsRequest(&args); }

  // The caller's id list now holds the ids the host gave; what it held before stays the caller's.
  Stop HandOver(Frame &) {
    *ids = result.fieldIds;
    // Emptying the reply's header makes the caller the sole owner; otherwise releasing the reply
    // would free the ids just handed over.
    result.fieldIds = {};
    return {};
  }
};

// ---- Set

// The per-field change bits.
enum ChangeBit : uint32_t {
  // The bits are combined per field: one that gets a new name and a new limit has mask 1 + 128 =
  // 129. A clear bit marks a slot in the parallel lists that holds no value for that field.
  kName = 1, kMapping = 2, kOption = 4, kMode = 8, kFourth = 16, kDefault = 32,
  kPermissions = 64, kLimit = 128, kDisplay = 256, kHelp = 512, kOwner = 1024, kDiary = 2048,
  kProperties = 4096,
};

constexpr ReplyMember kSetMultipleFieldsReply[] = {
    ZQ_REPLY_MEMBER(ZQStatusListListReturn, fieldStatus, reply::Routine<FreeStatusListList>),
    ZQ_REPLY_MEMBER(ZQStatusListListReturn, status, reply::Status),
};

const void *Element(const ZQPointerList *list, uint32_t i) {
  // Null covers an absent list, an empty one, one without an items array and a null element. Fill
  // takes each of these as "leave this setting of field i alone".
  return Given(list) && list->items != nullptr ? list->items[i] : nullptr;
}
const char *Element(const ZQTextList *list, uint32_t i) {
  return Given(list) && list->items != nullptr ? list->items[i] : nullptr;
}

// Changes existing fields, where each setting is optional per field. The caller's sparse lists
// become full n-element host lists plus one mask per field saying which slots count. The pointers
// are borrowed from the caller for the length of the call.
struct SetMultipleFieldsOp : Operation<ZQSetMultipleFieldsArgs, ZQStatusListListReturn> {
  static constexpr Op kId = Op::SetMultipleFields;
  static constexpr const auto &kReply = kSetMultipleFieldsReply;

  const char *schema;
  const ZQNumericIdList *ids;
  const ZQTextList *names;
  // Options, modes and fourths are pointer lists here, unlike the plain number lists used for
  // creation, so that a null element can mean "no change".
  const ZQPointerList *mappings, *options, *createModes, *fourths, *defaults, *permissions,
      *limits, *displays;
  const ZQTextList *helpTexts, *owners, *diaries;
  // Passed along as it is: it has no change bit, and Check does not count it as a change.
  const ZQIntList *further;
  const ZQPropertyListList *properties;
  ZQStatusListList *fieldStatus;

  Stop Check(Frame &frame) {
    if (ids == nullptr || ids->count == 0) return frame.Error(kNoIds);
    const uint32_t n = ids->count;
    const bool fit = Fits(names, n) && Fits(mappings, n) && Fits(options, n) &&
                     Fits(createModes, n) && Fits(fourths, n) && Fits(defaults, n) &&
                     Fits(permissions, n) && Fits(limits, n) && Fits(displays, n) &&
                     Fits(helpTexts, n) && Fits(owners, n) && Fits(diaries, n) &&
                     Fits(further, n) && Fits(properties, n);
    if (!fit) return frame.Error(kCountMismatch);
    // This looks at whether the pointers are null, not at the counts: a list that is present but
    // empty gets past it. Giving only further still ends the call with 54.
    if (names == nullptr && mappings == nullptr && options == nullptr && createModes == nullptr &&
        fourths == nullptr && defaults == nullptr && permissions == nullptr && limits == nullptr &&
        displays == nullptr && helpTexts == nullptr && owners == nullptr && diaries == nullptr &&
        properties == nullptr) {
      return frame.Add(1, kNothingToChange);
    }
    for (uint32_t i = 0; i < n; ++i) {
      // Null elements are skipped, since they ask for no change; a value that is present must be 1
      // to 4, as for creation.
      if (const void *option = Element(options, i); option != nullptr) {
        if (Word(option) == 0 || Word(option) > 4) return ElementError(frame, kBadOption, *ids, i);
      }
    }
    for (uint32_t i = 0; i < n; ++i) {
      if (const void *mode = Element(createModes, i); mode != nullptr) {
        if (Word(mode) != 1 && Word(mode) != 2) return ElementError(frame, kBadMode, *ids, i);
      }
    }
    // Tested after the other lists, so their errors come first. Once past this point the caller's
    // header is cleared without freeing what it held, so a later stop, such as an overlong schema,
    // leaves an empty list behind.
    if (fieldStatus == nullptr) return frame.Error(kNoFieldStatus);
    *fieldStatus = {};
    if (schema != nullptr && strnlen(schema, 255) > 254) return frame.Error(103);
    return {};
  }

  Stop Prepare(Frame &frame) {
    if (int rc = Build()) return frame.Error(static_cast<uint32_t>(rc));
    return {};
  }

  // Succeeds without doing anything for a list that was not given, so the calls can be chained
  // with && and a false result means that memory ran out.
  template <class HostList>
  bool Allocate(HostList &list, bool given, uint32_t n) {
    if (!given) return true;
    using Item = std::remove_pointer_t<decltype(list.items)>;
    list.items = Array<Item>(n);
    if (list.items == nullptr) return false;
    // Set only after the allocation has succeeded, so a null array is not left with a non-zero
    // count for the release routines to walk.
    list.count = n;
    return true;
  }

  // Allocates every needed array before filling any. Fill depends on this: a non-null Element
  // means the list was Given, and so the host array it writes to exists.
  int Build() {
    const uint32_t n = ids->count;
    args.schema = const_cast<char *>(schema != nullptr ? schema : EmptyText());
    if (int rc = DupNumericIdList(&args.fieldIds, ids)) return rc;
    // The masks are allocated unconditionally, because each field needs one even if nothing
    // changes for it. Unlike creation, an array failure here is reported as 300 whichever list it
    // hits.
    const bool allocated =
        Allocate(args.names, Given(names), n) && Allocate(args.mappings, Given(mappings), n) &&
        Allocate(args.options, Given(options), n) &&
        Allocate(args.createModes, Given(createModes), n) &&
        Allocate(args.fourthSettings, Given(fourths), n) &&
        Allocate(args.defaults, Given(defaults), n) &&
        Allocate(args.permissions, Given(permissions), n) &&
        Allocate(args.limits, Given(limits), n) && Allocate(args.displays, Given(displays), n) &&
        Allocate(args.helpTexts, Given(helpTexts), n) && Allocate(args.owners, Given(owners), n) &&
        Allocate(args.diaries, Given(diaries), n) &&
        Allocate(args.properties, Given(properties), n) && Allocate(args.changeMasks, true, n);
    if (!allocated) return static_cast<int>(kNoMemory);
    for (uint32_t i = 0; i < n; ++i) {
      if (int rc = Fill(i)) return rc;
    }
    if (Given(further)) args.furtherValues = *further;  // the caller's, not copied
    return 0;
  }

  // Field i's elements into the host lists, its change bits into its mask.
  int Fill(uint32_t i) {
    // Starts at zero from the allocation, so the bits can simply be added as settings are found.
    uint32_t &mask = args.changeMasks.items[i];
    if (const char *name = Element(names, i)) {
      // The bit follows the pointer, not the content: an empty string still counts as a change and
      // sends an empty name.
      mask |= kName;
      PutName(args.names.items[i], sizeof(ZQName), name);
    }
    if (const void *mapping = Element(mappings, i)) {
      mask |= kMapping;
      // A byte copy into an array the request owns; in the creation call the whole mapping list is
      // borrowed instead.
      std::memcpy(&args.mappings.items[i], mapping, sizeof(ZQFieldMapping));
    }
    // Ties a caller list to its host list and its bit, so the three plain number settings share
    // one loop. A new setting of this kind needs all three to match.
    struct Number {
      const ZQPointerList *list;
      ZQIntList *to;
      uint32_t bit;
    };
    for (const Number &n : {Number{options, &args.options, kOption},
                            Number{createModes, &args.createModes, kMode},
                            Number{fourths, &args.fourthSettings, kFourth}}) {
      if (const void *value = Element(n.list, i)) {
        mask |= n.bit;
        n.to->items[i] = Word(value);
      }
    }
    if (const void *value = Element(defaults, i)) {
      // Setting the bit before the copy is harmless: if the copy fails, Build returns its number
      // and Prepare ends the call with it.
      mask |= kDefault;
      if (int rc = DupValue(&args.defaults.items[i], static_cast<const ZQValue *>(value))) return rc;
    }
    if (const void *list = Element(permissions, i)) {
      mask |= kPermissions;
      if (int rc = DupPermissionList(&args.permissions.items[i],
                                     static_cast<const ZQPermissionList *>(list))) {
        return rc;
      }
    }
    if (const void *limit = Element(limits, i)) {
      mask |= kLimit;
      if (int rc = DupFieldLimit(&args.limits.items[i], static_cast<const ZQFieldLimit *>(limit))) {
        return rc;
      }
    }
    if (const void *display = Element(displays, i)) {
      mask |= kDisplay;
      if (int rc = DupDisplayInstanceList(&args.displays.items[i],
                                          static_cast<const ZQDisplayInstanceList *>(display))) {
        return rc;
      }
    }
    if (const char *help = Element(helpTexts, i)) {
      mask |= kHelp;
      // The text is known to be non-null here, so the second argument has no effect. Only the
      // pointer is stored, and the caller keeps the text.
      args.helpTexts.items[i] = Counted(help, false);
    }
    if (const char *owner = Element(owners, i)) {
      mask |= kOwner;
      PutName(args.owners.items[i], sizeof(ZQAccountName), owner);
    }
    if (const char *diary = Element(diaries, i)) {
      mask |= kDiary;
      args.diaries.items[i] = Counted(diary, false);
    }
    // There is no per-field opt-out: with a property list given for three fields, all three masks
    // get 4096, even where a field's own list is empty.
    if (Given(properties)) {
      mask |= kProperties;
      if (int rc = DupPropertyList(&args.properties.items[i], &properties->items[i])) return rc;
    }
    return 0;
  }

  void Release() { FreeSetMultipleFieldsRequest(&args); }

  Stop HandOver(Frame &) {
    *fieldStatus = result.fieldStatus;
    // Cleared so that the status lists have one owner, the caller, when the reply is released.
    result.fieldStatus = {};
    return {};
  }
};

// The arrays of counted texts hold the caller's texts (or the literal ""): only the arrays go.
void FreeArray(ZQCountedStringList &list) {
  // Freeing null is allowed, so a list that was never built passes through here unharmed; clearing
  // the header afterwards makes a repeated release harmless too.
  std::free(list.items);
  list = {};
}

}  // namespace

}  // namespace zq::api

using namespace zq::api;

extern "C" {

// Frees what the request's lists own but neither the request record nor its schema text, which is
// borrowed. It must mirror Build: a list that changes between copied and borrowed there has to
// change here as well.
void FreeCreateMultipleFieldsRequest(ZQCreateMultipleFieldsArgs *request) {
  if (request == nullptr) return;
  FreeNameList(&request->names, 0);
  FreeArray(request->helpTexts);
  FreeAccountNameList(&request->owners, 0);
  FreeArray(request->diaries);
  FreeValueList(&request->defaults, 0);
  FreeFieldLimitList(&request->limits, 0);
  FreeDisplayInstanceListList(&request->displays, 0);
  FreePermissionListList(&request->permissions, 0);
  FreePropertyListList(&request->properties, 0);
  FreeNumericIdList(&request->fieldIds, 0);
  FreeFlagByteList(&request->reserveIds, 0);
  // All four were copied by Build, so the caller's number lists are not affected.
  for (ZQIntList *list : {&request->dataTypes, &request->options, &request->createModes,
                          &request->fourthSettings}) {
    FreeIntList(list, 0);
  }
  request->mappings = {};  // the caller's list
}

// Differs from the creation request in two ways: the mapping array is owned here and must be
// freed, and the borrowed list that is only cleared is furtherValues.
void FreeSetMultipleFieldsRequest(ZQSetMultipleFieldsArgs *request) {
  if (request == nullptr) return;
  FreeNameList(&request->names, 0);
  std::free(request->mappings.items);  // whole copies: nothing of theirs is held
  request->mappings = {};
  // The change masks have no counterpart among the caller's lists; they were allocated for the
  // request and go with the other number lists.
  for (ZQIntList *list : {&request->options, &request->createModes, &request->fourthSettings,
                          &request->changeMasks}) {
    FreeIntList(list, 0);
  }
  FreeValueList(&request->defaults, 0);
  FreePermissionListList(&request->permissions, 0);
  FreeFieldLimitList(&request->limits, 0);
  FreeDisplayInstanceListList(&request->displays, 0);
  FreeArray(request->helpTexts);
  FreeAccountNameList(&request->owners, 0);
  FreeArray(request->diaries);
  FreePropertyListList(&request->properties, 0);
  FreeNumericIdList(&request->fieldIds, 0);
  request->furtherValues = {};  // the caller's list
}

uint32_t ZQICreateMultipleFields(
    ZQCallContext *context, const char *schema, ZQNumericIdList *ids,
    const ZQFlagByteList *reserveIds, const ZQTextList *names,
    const ZQFieldMappingList *mappings, const ZQIntList *dataTypes, const ZQIntList *options,
    const ZQIntList *createModes, const ZQIntList *fourths, const ZQPointerList *defaults,
    const ZQPointerList *permissions, const ZQPointerList *limits,
    const ZQPointerList *displays, const ZQTextList *helpTexts, const ZQTextList *owners,
    const ZQTextList *diaries, const ZQPropertyListList *properties, ZQStatusList *status) {
  // The operation's pointer members have no initializers, so each must be assigned before
  // HostCall; one left out would hold an indeterminate value when Check reads it.
  CreateMultipleFieldsOp op;
  op.schema = schema;
  op.ids = ids;
  op.flags = reserveIds;
  op.names = names;
  op.mappings = mappings;
  op.dataTypes = dataTypes;
  op.options = options;
  op.createModes = createModes;
  op.fourths = fourths;
  op.defaults = defaults;
  op.permissions = permissions;
  op.limits = limits;
  op.displays = displays;
  op.helpTexts = helpTexts;
  op.owners = owners;
  op.diaries = diaries;
  op.properties = properties;
  return HostCall(op, context, status);
}

uint32_t ZQISetMultipleFields(
    ZQCallContext *context, const char *schema, const ZQNumericIdList *ids,
    const ZQTextList *names, const ZQPointerList *mappings, const ZQPointerList *options,
    const ZQPointerList *createModes, const ZQPointerList *fourths, const ZQPointerList *defaults,
    const ZQPointerList *permissions, const ZQPointerList *limits,
    const ZQPointerList *displays, const ZQTextList *helpTexts, const ZQTextList *owners,
    const ZQTextList *diaries, const ZQIntList *further, const ZQPropertyListList *properties,
    ZQStatusListList *fieldStatus, ZQStatusList *status) {
  // As with creation, every member has to be set before HostCall. Many of the parameters share a
  // type, so the compiler will not notice two of them being swapped.
  SetMultipleFieldsOp op;
  op.schema = schema;
  op.ids = ids;
  op.names = names;
  op.mappings = mappings;
  op.options = options;
  op.createModes = createModes;
  op.fourths = fourths;
  op.defaults = defaults;
  op.permissions = permissions;
  op.limits = limits;
  op.displays = displays;
  op.helpTexts = helpTexts;
  op.owners = owners;
  op.diaries = diaries;
  op.further = further;
  op.properties = properties;
  op.fieldStatus = fieldStatus;
  return HostCall(op, context, status);
}

}  // extern "C"
