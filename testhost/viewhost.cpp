/*
 * Serves the host's view procedures from its definition store. ServeViews makes one Views object
 * and binds its members to the procedure slots, so that create, set, get, delete and list work on
 * one family of definitions. Two tables pair mask bits with record members, one for a set and one
 * for a read. ByView joins schema and id into a key and List takes that key apart again, so both
 * must keep to the same form.
 */
#include "testhost/viewhost.h"

#include <cstdlib>
#include <string>

#include "testhost/familyhost.h"

namespace zq::testhost {

namespace {

using Stored = ZQCreateVUIArgs;
using Reply = ZQGetVUIReturn;

#define ZQ_CHANGE(bit, member) ZQ_HOST_CHANGE(ZQSetVUIArgs, Stored, bit, member)
constexpr Change kChanges[] = {
    ZQ_CHANGE(1, name),         ZQ_CHANGE(32, locale),     ZQ_CHANGE(64, viewType),
    ZQ_CHANGE(2, viewProperties), ZQ_CHANGE(128, properties), ZQ_CHANGE(4, helpText),
    ZQ_CHANGE(8, owner),        ZQ_CHANGE(16, changeDiary),
};
#undef ZQ_CHANGE

#define ZQ_OUTPUT(bit, member, as) ZQ_HOST_OUTPUT(Stored, Reply, bit, member, member, as)
// A read numbers its bits differently from a set: changeDiary is 4 here and 16 above.
constexpr Output kOutputs[] = {
    ZQ_OUTPUT(0, name, Slot),          ZQ_OUTPUT(0, locale, Slot),
    ZQ_OUTPUT(0, viewType, Same),      ZQ_OUTPUT(1, viewProperties, Same),
    ZQ_OUTPUT(2, helpText, Counted),   ZQ_OUTPUT(8, owner, Slot),
    ZQ_OUTPUT(4, changeDiary, Counted), ZQ_OUTPUT(32, properties, Same),
};
#undef ZQ_OUTPUT

constexpr const char *kFamily = "view";

constexpr FamilyRows kRows{
    kFamily, "ZQCreateVUIArgs_G5b", kChanges, kOutputs,
    {kViewTime, kViewChanger, offsetof(Reply, timestamp), offsetof(Reply, lastChangedBy), 16},
    kNoSuchView, kViewExists,
};

std::string Prefix(const char *schema) {
  return std::string(schema != nullptr ? schema : "") + "/";
}

// A view's key in the store: its schema and its id; a view is never renamed.
struct ByView {
  static constexpr bool kRenames = false;
  template <class Args>
  static std::string Of(const Args &args) {
    // Schema "Orders" with id 5 gives "Orders/5"; a null schema gives "/5", the same as an empty
    // one.
    return Prefix(args.formName) + std::to_string(args.viewId);
  }
};

class Views : public Family<Stored, ByView> {
 public:
  explicit Views(Host &host) : Family(host, kRows) {}

  uint32_t Create(const ZQCreateVUIArgs &args, ZQCreateVUIReturn &reply) {
    Stored record = args;
    // Id 0 leaves the choice to the host: the first such view gets 536870913, the next 536870914.
    // The id must be in the copy before the store sees it, because the key is built from it.
    if (record.viewId == 0) record.viewId = next_++;
    reply.fieldId = record.viewId;
    return Family::Create(record, reply);
  }

  uint32_t List(const ZQGetListVUIArgs &args, ZQIdListReturn2 &reply) {
    const std::string prefix = Prefix(args.formName);
    std::vector<ZQNumericId> ids;
    for (const std::string &key : host().definitions().Names(kFamily)) {
      // Matching at position 0 with the slash included keeps "Order" from picking up "Orders/5";
      // the rest of the key is the id in decimal.
      if (key.rfind(prefix, 0) == 0) ids.push_back(std::stoul(key.substr(prefix.size())));
    }
    // Finding none is a success, with the reply's list left as it came.
    if (ids.empty()) return 1;
    reply.ids.items = static_cast<ZQNumericId *>(std::calloc(ids.size(), sizeof(ZQNumericId)));
    reply.ids.count = static_cast<uint32_t>(ids.size());
    std::copy(ids.begin(), ids.end(), reply.ids.items);
    return 1;
  }

 private:
  ZQNumericId next_ = kFirstViewId;
};

}  // namespace

void ServeViews(Host &host) {
  auto served = std::make_shared<Views>(host);
  BindServed(host, 1595, "ZQCreateVUIArgs_G5b", served, &Views::Create);
  BindServed(host, 1594, "ZQSetVUIArgs_G5b", served, &Views::Set<ZQSetVUIArgs, ZQStatusReturn>);
  BindServed(host, 1593, "ZQGetVUIArgs_G5", served, &Views::Get<ZQGetVUIArgs, Reply>);
  BindServed(host, 1596, "ZQDeleteVUIArgs_G5", served,
             &Views::Delete<ZQDeleteVUIArgs, ZQStatusReturn>);
  BindServed(host, 1597, "ZQGetListVUIArgs_G5b", served, &Views::List);
  BindSnapshot<ZQGetMultipleVUIsArgs, ZQGetMultipleVUIsReturn>(host, 1624,
                                                               "ZQGetMultipleVUIsArgs_G5");
}

}  // namespace zq::testhost
