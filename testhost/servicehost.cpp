/*
 * Connects numbered host slots to typed argument and result records. A slot bound without a
 * handler gives its preset answer plus whatever echo and status list the host writes, while the
 * four workflow entry slots run lambdas against the host's EntryStore. Codecs are looked up by
 * name during binding, so the host's codec resolver has to be set before ServeServices runs.
 * Host::Reset drops the bindings, so ServeServices has to run again after it.
 */
#include "testhost/servicehost.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "testhost/entryhost.h"

namespace zq::testhost {

namespace {

// Args and Result fix the size and status offset that RecordBinding stores, so they must match the
// records really passed to the slot; nothing checks this at run time. The echo may be true only
// when both records begin with a call context, because Host::WriteReply copies one from the start
// of the arguments to the start of the result.
template <class Args, class Result>
void Serve(Host &host, uint16_t slot, const char *argsCodec, bool echo,
           std::function<uint32_t(const Args &, Result &)> handler = {}) {
  host.Bind(slot, RecordBinding<Args, Result>(host, argsCodec, echo, std::move(handler)));
}

// A null schema pointer becomes the empty string, since building a std::string from null is
// undefined.
std::string Text(const char *text) {
  return text != nullptr ? text : "";
}

// The workflow reads an entry id of one part.
std::string FirstPart(const ZQEntryIdList &id) {
  // An empty id matches no stored entry, because EntryStore::Create hands out 15-character ids, so
  // the callers report it as an unknown entry.
  if (id.count == 0 || id.items == nullptr) return {};
  // An id that fills its whole array has no terminator, so the array's size bounds the length.
  return std::string(id.items[0], strnlen(id.items[0], sizeof(ZQEntryId)));
}

ZQStatusList NoSuchEntry() {
  return StatusList({{2, kNoSuchEntry, "", ""}});
}

// The workflow-internal entry calls on the host's entry store.
void ServeWorkflowEntries(Host &host) {
  EntryStore &store = host.entries();
  Serve<ZQWfCreateEntryArgs, ZQWfCreateEntryReturn>(
      host, 1689, "ZQWfCreateEntryArgs", false,
      [&store](const ZQWfCreateEntryArgs &a, ZQWfCreateEntryReturn &r) {
        auto id = store.Create(Text(a.schema), a.values);
        // Values that do not encode make the call itself fail with 0; the other three calls answer
        // 1 and report failure in the status list.
        if (!id) return 0u;
        // The id is copied without its terminator, so clearing the array first leaves zeros after
        // it when the array is longer than the id.
        std::memset(r.entryId, 0, sizeof r.entryId);
        std::memcpy(r.entryId, id->data(), std::min(id->size(), sizeof r.entryId));
        return 1u;
      });
  Serve<ZQWfSetEntryArgs, ZQHostStatusReturn>(
      host, 1688, "ZQWfSetEntryArgs", false,
      [&store](const ZQWfSetEntryArgs &a, ZQHostStatusReturn &r) {
        if (!store.Set(Text(a.schema), FirstPart(a.entryId), a.values)) r.status = NoSuchEntry();
        return 1u;
      });
  Serve<ZQWfGetEntryArgs, ZQWfGetEntryReturn>(
      host, 1695, "ZQWfGetEntryArgs", false,
      [&store](const ZQWfGetEntryArgs &a, ZQWfGetEntryReturn &r) {
        // No field ids give an empty vector, which EntryStore::Get takes as a request for all
        // values.
        std::vector<uint32_t> fields(a.fieldIds.items, a.fieldIds.items + a.fieldIds.count);
        ZQFieldValueList values{};
        if (!store.Get(Text(a.schema), FirstPart(a.entryId), fields, &values)) {
          r.status = NoSuchEntry();
          return 1u;
        }
        // The heap list passes to the reply here; nothing in the handler releases it.
        r.values = values;
        return 1u;
      });
  Serve<ZQWfDeleteEntryArgs, ZQHostStatusReturn>(
      host, 1696, "ZQWfDeleteEntryArgs", false,
      [&store](const ZQWfDeleteEntryArgs &a, ZQHostStatusReturn &r) {
        if (!store.Delete(Text(a.schema), FirstPart(a.entryId))) r.status = NoSuchEntry();
        return 1u;
      });
}

}  // namespace

void ServeServices(Host &host) {
  // Server services.
  Serve<ZQExecuteProcessArgs, ZQExecuteProcessReturn>(host, 1587, "ZQExecuteProcessArgs_G5", true);
  Serve<ZQGetListExtSchemaCandidatesArgs, ZQGetListExtSchemaCandidatesReturn>(
      host, 1630, "ZQGetListExtSchemaCandidatesArgs_G5", true);
  Serve<ZQGetMultipleExtFieldCandidatesArgs, ZQGetMultipleExtFieldCandidatesReturn>(
      host, 1631, "ZQGetMultipleExtFieldCandidatesArgs_G5", true);
  Serve<ZQGetServerPropsArgs, ZQGetServerPropsReturn>(host, 1681, "ZQGetServerPropsArgs_G5", true);
  Serve<ZQWriteTraceLogArgs, ZQStatusReturn>(host, 1694, "ZQWriteTraceLogArgs_G5", true);
  // False here, and in the workflow calls below, keeps WriteReply from copying a call context over
  // the start of the result.
  Serve<ZQCheckStringForKeywordArgs, ZQHostStatusReturn>(host, 1692,
                                                         "ZQCheckStringForKeywordArgs", false);
  Serve<ZQConvertKeyWordToValueArgs, ZQConvertKeyWordToValueReturn>(
      host, 1691, "ZQConvertKeyWordToValueArgs", false);
  // Without a codec name the binding has no codec, so calls are logged without an argument
  // snapshot.
  Serve<uint32_t, ZQHostStatusReturn>(host, 1693, nullptr, false);  // a zeroed word, no record
  // Transactions and qualifier loading (its result has no call context).
  for (uint16_t slot : {1682, 1683, 1684}) {
    Serve<ZQControlOnlyArgs, ZQStatusReturn>(host, slot, "ZQControlOnlyArgs_G5", true);
  }
  Serve<ZQControlOnlyArgs, ZQBeginClientManagedTransactionReturn>(host, 1706,
                                                                  "ZQControlOnlyArgs_G5", true);
  Serve<ZQControlIntArgs, ZQStatusReturn>(host, 1707, "ZQControlIntArgs_G5", true);
  Serve<ZQLoadQualifierStructArgs, ZQLoadQualifierStructReturn>(
      host, 1685, "ZQLoadQualifierStructArgs_G5", false);
  // Workflow-internal calls.
  ServeWorkflowEntries(host);
  Serve<ZQWfSetCurrEntryArgs, ZQHostStatusReturn>(host, 1687, "ZQWfSetCurrEntryArgs", false);
  Serve<ZQWfGetListEntryWithFieldsArgs, ZQWfGetListEntryWithFieldsReturn>(
      host, 1690, "ZQWfGetListEntryWithFieldsArgs", false);
  Serve<ZQWfSetFilterPhasingArgs, ZQHostStatusReturn>(host, 1704, "ZQWfSetFilterPhasingArgs",
                                                      false);
  Serve<ZQWfFilterAPIArgs, ZQWfFilterAPIReturn>(host, 1705, "ZQWfFilterAPIArgs", false);
  // Deferred and timed calls.
  Serve<ZQQueueInternalCallArgs, ZQStatusReturn>(host, 1697, "ZQQueueInternalCallArgs_G5", true);
  Serve<ZQAddTimedCallArgs, ZQAddTimedCallReturn>(host, 1698, "ZQAddTimedCallArgs_G5", true);
  Serve<ZQRemoveTimedCallArgs, ZQStatusReturn>(host, 1699, "ZQRemoveTimedCallArgs_G5", true);
  // Users, groups, roles and application states.
  Serve<ZQGetListGroupArgs, ZQGetListGroupReturn>(host, 1571, "ZQGetListGroupArgs_G5", true);
  Serve<ZQGetListUserArgs, ZQGetListUserReturn>(host, 1572, "ZQGetListUserArgs_G5", true);
  Serve<ZQGetListRoleArgs, ZQGetListRoleReturn>(host, 1650, "ZQGetListRoleArgs_G5", true);
  Serve<ZQControlOnlyArgs, ZQVerifyUserReturn>(host, 1573, "ZQControlOnlyArgs_G5", true);
  Serve<ZQControlOnlyArgs, ZQNameListReturn2>(host, 1651, "ZQControlOnlyArgs_G5", true);
  Serve<ZQNameArgs255, ZQGetApplicationStateReturn>(host, 1652, "ZQNameArgs255_G5", true);
  Serve<ZQSetApplicationStateArgs, ZQStatusReturn2>(host, 1653, "ZQSetApplicationStateArgs_G5",
                                                    true);
  Serve<ZQNameArgs255, ZQNameListReturn2>(host, 1654, "ZQNameArgs255_G5", true);
}

}  // namespace zq::testhost
