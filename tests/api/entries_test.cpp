// The entry operations on the test host: the host call each makes (slot, number, the argument
// record the host decodes, which inputs are copied and which are the caller's), what reaches the
// caller, status handling, the checks that stop a call before the host, and the failure paths.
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
#include "testhost/entryhost.h"
#include "tests/api/host_support.h"

namespace {

using zq::test::Bind;
using zq::test::InstallHost;
using zq::test::Sent;
using zq::test::Slots;
using zq::test::Status;
using zq::testhost::Binding;
using zq::testhost::Call;
using zq::testhost::Host;
using Entries = std::vector<Status::Entry>;

// The caller's side: its context, status list and inputs (the caller's own memory).
struct Caller {
  // Zeroed at the start, so a firstWord that is still 0 after a call shows that the host's echo
  // was not stored in the context.
  ZQCallContext context{};
  Status status;
  // The tests compare this array's address with the schema pointer the host receives: the same
  // address means the text was lent, not copied.
  char schema[8] = "Sales";
  // Two parts, so that a test can look past the first element and notice a list that was cut short
  // or sent as a single id.
  ZQEntryId idParts[2] = {"000000000000012", "part2"};
  // This list and values below point at arrays inside the same object. A copied Caller would still
  // point into the one it was copied from, so the helpers here take it by reference.
  ZQEntryIdList entry{2, idParts};
  ZQNumericIdList fields;
  ZQFieldValue valueItems[2];
  ZQFieldValueList values{2, valueItems};
  // Fills what the member initialisers cannot. The id array is static and therefore shared by all
  // Callers, so no test may write to it. The two values come out as field 7 with integer 70 and
  // field 8 with integer 71.
  Caller() {
    static ZQNumericId ids[] = {7, 8, 9};
    fields = {3, ids};
    for (uint32_t i = 0; i < 2; ++i) {
      valueItems[i] = {};
      valueItems[i].fieldId = 7 + i;
      valueItems[i].value.kind = 2;
      // Kind 2 goes with the integer member throughout these tests. Several of them expect exactly
      // 70 and 71 back from the host's decoded record, so changing this formula means changing
      // those expectations.
      valueItems[i].value.u.integer = 70 + static_cast<int32_t>(i);
    }
  }
};

// Heap lists as the host builds them.
ZQFieldValueList HostValues(std::vector<int32_t> integers) {
  // Builds a list whose array the receiver has to release. HostValues({5, 6}), for example, gives
  // field 100 with 5 and field 101 with 6, both of kind 2.
  ZQFieldValueList list{static_cast<uint32_t>(integers.size()), nullptr};
  // One element more than needed is allocated, so an empty vector still asks for a block of
  // nonzero size. The zero fill leaves whatever the loop does not set at 0.
  list.items = static_cast<ZQFieldValue *>(std::calloc(integers.size() + 1, sizeof(ZQFieldValue)));
  for (size_t i = 0; i < integers.size(); ++i) {
    list.items[i].fieldId = static_cast<uint32_t>(100 + i);
    list.items[i].value.kind = 2;
    list.items[i].value.u.integer = integers[i];
  }
  return list;
}

// Reads the integer member without looking at the kind, so it suits only lists whose values are
// integers. A zeroed list has a count of 0 and gives an empty vector, which lets a test compare an
// output that was not asked for.
std::vector<int32_t> Integers(const ZQFieldValueList &list) {
  std::vector<int32_t> out;
  for (uint32_t i = 0; i < list.count; ++i) out.push_back(list.items[i].value.u.integer);
  return out;
}

// The host with every entry procedure bound to its records, answering with empty replies.
Host &EntryHost() {
  // Prepares the host for one test or one table case. Tests that need a particular answer bind the
  // same slot again afterwards, which is why this must run before their own Bind, SetAnswer or
  // SetReplyStatus calls.
  Host &host = InstallHost();
  zq::api::StoreServerCharset(65);  // no charset query in front of the calls
  // Each Bind ties a slot to the type of its argument record, the type of its reply and the name
  // under which the record is decoded. The types must match the slot, because a handler receives
  // the record and the reply as exactly these types.
  Bind<ZQGetEntryArgs, ZQGetEntryReturn>(host, 1528, "ZQGetEntryArgs_G5");
  Bind<ZQSetEntryArgs, ZQStatusReturn>(host, 1531, "ZQSetEntryArgs_G5a");
  Bind<ZQCreateEntryArgs, ZQCreateEntryReturn>(host, 1532, "ZQCreateEntryArgs_G5");
  Bind<ZQDeleteEntryArgs, ZQStatusReturn>(host, 1533, "ZQDeleteEntryArgs_G5");
  // Merge has its own argument record but shares the reply type of create, since both return a new
  // entry id. The test of new ids relies on this and runs one answer through both slots.
  Bind<ZQMergeEntryArgs, ZQCreateEntryReturn>(host, 1534, "ZQMergeEntryArgs_G5b");
  Bind<ZQGetListEntryArgs, ZQGetListEntryReturn>(host, 1535, "ZQGetListEntryArgs_G5");
  Bind<ZQGetMultipleEntriesArgs, ZQGetMultipleEntriesReturn>(host, 1530,
                                                             "ZQGetMultipleEntriesArgs_G5");
  Bind<ZQGetListSQLArgs, ZQGetListSQLReturn>(host, 1586, "ZQGetListSQLArgs_G5");
  Bind<ZQServiceEntryArgs, ZQServiceEntryReturn>(host, 1537, "ZQServiceEntryArgs_G5");
  // Takes the same argument record as slot 1535 but answers with a pointer to a list instead of a
  // list inside the reply. The pointer may be null, which the tests use for a reply without
  // entries.
  Bind<ZQGetListEntryArgs, ZQListPointerReturn>(host, 1603, "ZQGetListEntryArgs_G5");
  Bind<ZQGetListEntryWithMultiSchemaFieldsArgs, ZQMultiSchemaListPointerReturn>(
      host, 1666, "ZQGetListEntryWithMultiSchemaFieldsArgs_G5b");
  // A large value needs data to succeed.
  Bind<ZQGetEntryBLOBArgs, ZQBytesReturn>(host, 1529, "ZQGetEntryBLOBArgs_G5",
                                          [](const ZQGetEntryBLOBArgs &, ZQBytesReturn &r) {
                                            // A flag of 0, a header length of 1 and the single
                                            // byte x. A reply without bytes ends in error 9905, as
                                            // the table of malformed replies shows, so an empty
                                            // default answer would make the plain call cases fail.
                                            r.data = zq::testhost::DataReply(0, 1, "x");
                                            return 1u;
                                          });
  return host;
}

// Gives one part of an id as text. The length is bounded by the size of the part, so a part filled
// to its last byte without a terminator is read correctly. The index is not checked against the
// count; the test has to know that the part exists.
std::string Part(const ZQEntryIdList &id, uint32_t i) {
  return std::string(id.items[i], strnlen(id.items[i], sizeof(ZQEntryId)));
}

// --- Each operation's host call: slot, announced number, bracket, third argument

struct CallCase {
  // Used for the trace and also as a key: the status test picks out the case called "get" by this
  // text because that operation treats the list differently. Renaming that case would change what
  // is tested.
  const char *name;
  uint16_t slot;
  // The number the call announces to the host in the second argument of slot 1526, ahead of its
  // own slot. It need not be unique: "service" and "list" both announce 5.
  uint32_t number;
  std::function<uint32_t(Caller &)> call;
};

// One working call for each operation, shared by several tests. Each lambda captures nothing and
// releases its own outputs, so it can run with any Caller and also in tests where the host
// refuses. The order matters: the table of expected failures is matched to it by position.
std::vector<CallCase> CallCases() {
  return {
      {"get", 1528, 1,
       [](Caller &c) {
         ZQFieldValueList out{};
         uint32_t r = ZQIGetEntry(&c.context, c.schema, &c.entry, &c.fields, &out, &c.status);
         // The list itself is on the stack, so only what it points to may be released; the calls
         // of this kind in these tests pass 0. After a failed call the output is empty and this
         // has nothing to release.
         FreeFieldValueList(&out, 0);
         return r;
       }},
      {"set", 1531, 2,
       [](Caller &c) {
         return ZQISetEntry(&c.context, c.schema, &c.entry, &c.values, 5, 6, &c.status);
       }},
      {"create", 1532, 3,
       [](Caller &c) {
         // Create and merge write at most 16 bytes here, up to fifteen characters and a
         // terminator, so this is the smallest buffer that is always large enough.
         char id[16];
         return ZQICreateEntry(&c.context, c.schema, &c.values, id, &c.status);
       }},
      {"delete", 1533, 4,
       [](Caller &c) { return ZQIDeleteEntry(&c.context, c.schema, &c.entry, 1, &c.status); }},
      {"merge", 1534, 37,
       [](Caller &c) {
         char id[16];
         return ZQIMergeEntry(&c.context, c.schema, &c.values, 3, id, &c.status);
       }},
      {"list", 1535, 5,
       [](Caller &c) {
         ZQEntryList out{};
         uint32_t r = ZQIGetListEntry(&c.context, c.schema, nullptr, nullptr, nullptr, 0, 10, 0,
                                      &out, nullptr, &c.status);
         FreeEntryList(&out, 0);
         return r;
       }},
      {"multiple", 1530, 67,
       [](Caller &c) {
         // The list of ids has one element, the Caller's own two-part id. Both structures stay on
         // the stack, and the operation must not release them.
         ZQEntryIdListList ids{1, &c.entry};
         ZQFlagByteList found{};
         uint32_t r =
             ZQIGetMultipleEntries(&c.context, c.schema, &ids, nullptr, &found, nullptr, &c.status);
         // The flags are one block of single bytes with nothing hanging from them, so a plain free
         // is enough. Lists with nested memory need their own release function.
         std::free(found.items);
         return r;
       }},
      {"sql", 1586, 59,
       [](Caller &c) {
         ZQValueListList rows{};
         uint32_t r = ZQIGetListSQL(&c.context, "select 1", 10, &rows, nullptr, &c.status);
         FreeValueListList(&rows, 0);
         return r;
       }},
      {"blob", 1529, 80,
       [](Caller &c) {
         ZQAttachLocation location{};
         // The type has to be set before the call, because a location that is not a buffer is
         // refused with 8700 before the host is reached.
         location.locationType = ZQ_LOC_BUFFER;
         uint32_t r = ZQIGetEntryBLOB(&c.context, c.schema, &c.entry, 3, &location, &c.status);
         // The buffer belongs to the caller after a success. After a failure the pointer is null,
         // which free accepts, so the same lambda serves both outcomes.
         std::free(location.u.buffer.data);
         return r;
       }},
      {"list with fields", 1603, 73,
       [](Caller &c) {
         ZQEntryWithFieldsList out{};
         uint32_t r = ZQIGetListEntryWithFields(&c.context, c.schema, nullptr, nullptr, nullptr,
                                                0, 10, 0, &out, nullptr, &c.status);
         FreeEntryWithFieldsList(&out, 0);
         return r;
       }},
      {"multi-schema list", 1666, 171,
       [](Caller &c) {
         ZQMultiSchemaFieldFuncValueListList out{};
         uint32_t r = ZQIGetListEntryWithMultiSchemaFields(&c.context, nullptr, nullptr, nullptr,
                                                           nullptr, 0, 10, 0, nullptr, nullptr,
                                                           &out, nullptr, &c.status);
         FreeMultiSchemaFieldFuncValueListList(&out, 0);
         return r;
       }},
      // No number of its own: it announces the entry list's.
      {"service", 1537, 5,
       [](Caller &c) {
         return ZQIServiceEntry(&c.context, c.schema, &c.entry, &c.values, &c.fields, nullptr,
                                &c.status);
       }},
  };
}

// Runs each case against the default answers and checks the whole sequence of host calls: 1680
// fills the context, 1526 opens the bracket with the operation's number, then comes the
// operation's slot, and 1527 closes the bracket.
TEST(EntryCalls, EachCallsItsSlotBracketedWithItsNumber) {
  for (const CallCase &k : CallCases()) {
    SCOPED_TRACE(k.name);
    Host &host = EntryHost();
    Caller c;
    EXPECT_EQ(k.call(c), 0u);
    EXPECT_EQ(c.status.count, 0u);
    const auto calls = host.Calls();
    // The exact sequence is compared, so an additional call, such as a charset query, fails the
    // test too. It is an ASSERT because the lines after it index into the list.
    ASSERT_EQ(Slots(calls), (std::vector<uint16_t>{1680, 1526, k.slot, 1527}));
    EXPECT_EQ(calls[1].first, 1u);
    EXPECT_EQ(calls[1].second, k.number);
    EXPECT_TRUE(calls[2].thirdNull);
    EXPECT_EQ(calls[3].first, 1u);
  }
}

TEST(EntryCalls, AFailedHostCallReportsTheFunctionsName) {
  // GetEntry and ServiceEntry merge the reply's messages first; the others drop them.
  struct Expect {
    const char *name;
    bool merges;
    // Compared letter by letter with the detail of the 9905 entry. It is the text the call
    // reports, so it has to be written out here and cannot be built from the name of the function.
    const char *detail;
  };
  // Rows are matched to CallCases by index, not by name. A case added there needs its row at the
  // same position here; the size check below catches a missing row but not two rows that changed
  // places.
  const Expect expected[] = {
      {"get", true, "ZQIGetEntry"},         {"set", false, "ZQISetEntry"},
      {"create", false, "ZQICreateEntry"},  {"delete", false, "ZQIDeleteEntry"},
      {"merge", false, "ZQIMergeEntry"},    {"list", false, "ZQIGetListEntry"},
      {"multiple", false, "ZQIGetMultipleEntries"}, {"sql", false, "ZQIGetListSQL"},
      {"blob", true, "ZQIGetEntryBLOB"},    {"list with fields", false, "ZQIGetListEntryEithFields"},
      {"multi-schema list", true, "ZQIGetListEntryWithMultiSchemaFields"},
      {"service", true, "ZQIServiceEntry"},
  };
  const auto cases = CallCases();
  ASSERT_EQ(std::size(expected), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Host &host = EntryHost();
    // An answer of 0 makes the host's procedure fail, while the handlers return 1 for success. The
    // reply still carries a message, so the test can see whether the operation passes it on or
    // drops it.
    host.SetAnswer(cases[i].slot, 0);
    host.SetReplyStatus(cases[i].slot, {{1, 77, "host says", "why"}});
    // An echo is prepared although the call fails, so that the zero firstWord checked below proves
    // that it was withheld and not merely absent.
    host.SetEcho(11, 12);
    Caller c;
    EXPECT_EQ(cases[i].call(c), 2u);
    Entries want;
    if (expected[i].merges) want.push_back({1, 77, "why"});
    // The operation's own entry stands in front of the merged ones. For "get" the list becomes
    // 9905 with "ZQIGetEntry" and then 77 with "why"; for "set" it is the 9905 entry alone.
    want.insert(want.begin(), {2, 9905, expected[i].detail});
    EXPECT_EQ(c.status.Entries(), want);
    EXPECT_EQ(c.context.firstWord, 0u);  // no echo after a failure
  }
}

// Each call starts with an older entry in the status list and gets one note from the host. "get"
// keeps the older entry and appends the note; the other operations begin with an empty list and
// end with the note alone.
TEST(EntryCalls, StatusIsAddedToByGetEntryAndResetByTheOthers) {
  const auto cases = CallCases();
  for (const CallCase &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = EntryHost();
    host.SetReplyStatus(k.slot, {{0, 8, "note", ""}});
    host.SetEcho(21, 22);
    Caller c;
    AddStatus(&c.status, 1, 66, "earlier");
    // Copies only the count and the pointer, not the entries. The reset does not release what it
    // drops, so this copy is the one remaining way to reach those entries.
    ZQStatusList earlier = c.status;  // a reset drops it from the caller's list
    const uint32_t r = k.call(c);
    // After a reset the older entries belong to nobody but this test. For "get" they are still in
    // c.status, which releases them itself, so freeing them here as well would release them twice.
    if (std::string(k.name) != "get") FreeStatusList(&earlier, 0);
    if (std::string(k.name) == "get") {
      // The result matches the highest severity in the list. The older entry has severity 1, so
      // "get" returns 1 although the host added only a note of severity 0; the others hold just
      // the note and return 0.
      EXPECT_EQ(r, 1u);
      EXPECT_EQ(c.status.Entries(), (Entries{{1, 66, "earlier"}, {0, 8, ""}}));
    } else {
      EXPECT_EQ(r, 0u);
      EXPECT_EQ(c.status.Entries(), (Entries{{0, 8, ""}}));
    }
    // Both words of the host's echo reach the caller's context after a success.
    EXPECT_EQ(c.context.firstWord, 21u);
    EXPECT_EQ(c.context.secondWord, 22u);
  }
}

// Without a status list there is nowhere to report anything, so the result 4 is the only sign. The
// outputs begin with leftovers, which shows which of them are cleared even on this early way out.
TEST(EntryCalls, ANullStatusListEndsEveryCallWith4) {
  Host &host = EntryHost();
  Caller c;
  char id[16] = "x";
  ZQFieldValueList values{};
  ZQEntryList list{};
  ZQFlagByteList found{};
  ZQValueListList rows{};
  ZQEntryIdListList ids{1, &c.entry};
  EXPECT_EQ(ZQIGetEntry(&c.context, c.schema, &c.entry, nullptr, &values, nullptr), 4u);
  EXPECT_EQ(ZQISetEntry(&c.context, c.schema, &c.entry, &c.values, 0, 0, nullptr), 4u);
  EXPECT_EQ(ZQICreateEntry(&c.context, c.schema, &c.values, id, nullptr), 4u);
  EXPECT_EQ(id[0], '\0');  // cleared before the status list is tested
  EXPECT_EQ(ZQIDeleteEntry(&c.context, c.schema, &c.entry, 0, nullptr), 4u);
  // The create call above has just cleared the buffer, so it needs a leftover again before the
  // merge call can be seen to clear it.
  std::strcpy(id, "x");
  EXPECT_EQ(ZQIMergeEntry(&c.context, c.schema, &c.values, 0, id, nullptr), 4u);
  EXPECT_EQ(id[0], '\0');
  EXPECT_EQ(ZQIGetListEntry(&c.context, c.schema, nullptr, nullptr, nullptr, 0, 0, 0, &list,
                            nullptr, nullptr),
            4u);
  EXPECT_EQ(ZQIGetMultipleEntries(&c.context, c.schema, &ids, nullptr, &found, nullptr, nullptr),
            4u);
  EXPECT_EQ(ZQIGetListSQL(&c.context, "select 1", 0, &rows, nullptr, nullptr), 4u);
  EXPECT_EQ(ZQIServiceEntry(&c.context, c.schema, &c.entry, nullptr, nullptr, nullptr, nullptr),
            4u);
  // A count of 5 without an array is a leftover no call could have produced, so a count of 0
  // afterwards can only come from the clearing.
  ZQMultiSchemaFieldFuncValueListList cells{5, nullptr};
  EXPECT_EQ(ZQIGetListEntryWithMultiSchemaFields(&c.context, nullptr, nullptr, nullptr, nullptr, 0,
                                                 0, 0, nullptr, nullptr, &cells, nullptr, nullptr),
            4u);
  EXPECT_EQ(cells.count, 0u);  // cleared before the status list is tested
  // Not even the call that fills the context, slot 1680, may have been made.
  EXPECT_TRUE(host.Calls().empty());
}

// --- Checks that end a call before the host

TEST(EntryChecks, RequiredArgumentsAndEmptyChangesStopBeforeTheHost) {
  // Each case states the entries the call must leave and its result. The entry "before" is added
  // by the loop, not by the table, because only one of the cases keeps it.
  struct Case {
    const char *name;
    std::function<uint32_t(Caller &)> call;
    Entries status;
    uint32_t result;
  };
  // Declared ahead of the table because one lambda captures it by reference. Its count of 0 has to
  // be treated like a null list.
  ZQFieldValueList emptyValues{0, nullptr};
  const Case cases[] = {
      // Nothing to change: nothing sent, nothing reported.
      {"set, no values",
       [](Caller &c) {
         return ZQISetEntry(&c.context, c.schema, &c.entry, nullptr, 0, 0, &c.status);
       },
       {}, 0},
      {"set, empty values",
       [&](Caller &c) {
         return ZQISetEntry(&c.context, c.schema, &c.entry, &emptyValues, 0, 0, &c.status);
       },
       {}, 0},
      {"list without entries output",
       [](Caller &c) {
         return ZQIGetListEntry(&c.context, c.schema, nullptr, nullptr, nullptr, 0, 0, 0, nullptr,
                                nullptr, &c.status);
       },
       {{2, 105, ""}}, 2},
      {"multiple without found",
       [](Caller &c) {
         // The ids are valid, so the missing flags output is the only thing to complain about; it
         // has its own number, 292, while missing ids are reported as 233.
         ZQEntryIdListList ids{1, &c.entry};
         return ZQIGetMultipleEntries(&c.context, c.schema, &ids, nullptr, nullptr, nullptr,
                                      &c.status);
       },
       {{2, 292, ""}}, 2},
      {"multiple without entry ids",
       [](Caller &c) {
         ZQFlagByteList found{};
         return ZQIGetMultipleEntries(&c.context, c.schema, nullptr, nullptr, &found, nullptr,
                                      &c.status);
       },
       {{2, 233, ""}}, 2},
      {"sql, null text and no rows",
       [](Caller &c) {
         // Two things are wrong here, the text and the rows output. Only 261 is reported, so the
         // text is tested first and the first failing check ends the call. With a proper text, the
         // case further down, the missing rows output gives 105.
         return ZQIGetListSQL(&c.context, nullptr, 0, nullptr, nullptr, &c.status);
       },
       {{2, 261, ""}}, 2},
      {"sql, empty text and no rows",
       [](Caller &c) { return ZQIGetListSQL(&c.context, "", 0, nullptr, nullptr, &c.status); },
       {{2, 261, ""}}, 2},
      {"sql without rows",
       [](Caller &c) {
         return ZQIGetListSQL(&c.context, "select 1", 0, nullptr, nullptr, &c.status);
       },
       {{2, 105, ""}}, 2},
      {"get without context",
       [](Caller &c) {
         return ZQIGetEntry(nullptr, c.schema, &c.entry, nullptr, nullptr, &c.status);
       },
       {{2, 233, ""}}, 2},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = EntryHost();
    Caller c;
    AddStatus(&c.status, 0, 1, "before");
    ZQStatusList earlier = c.status;
    Entries want = k.status;
    // GetEntry adds; every other call has reset the list first.
    const bool adds = std::string(k.name) == "get without context";
    // The call's own entry goes in front of what the list already held, so 233 comes first and
    // "before" second.
    if (adds) want.push_back({0, 1, "before"});
    EXPECT_EQ(k.call(c), k.result);
    if (!adds) FreeStatusList(&earlier, 0);
    EXPECT_EQ(c.status.Entries(), want);
    // These checks come before any contact with the host, so the list has to be empty even of the
    // call on slot 1680 that fills the context.
    EXPECT_TRUE(host.Calls().empty());
  }
}

// The host refuses all three calls, so nothing from a reply can have overwritten the outputs. What
// they hold afterwards is the work of the clearing alone.
TEST(EntryChecks, OutputsAreClearedBeforeAnything) {
  Host &host = EntryHost();
  host.SetAnswer(1530, 0);
  host.SetAnswer(1586, 0);
  host.SetAnswer(1535, 0);
  Caller c;
  uint8_t flag = 1;
  ZQFlagByteList found{1, &flag};
  // The array pointer leads to a single byte on the stack and the count is made up. The operation
  // must overwrite both without reading or releasing them, because an output's old content is not
  // its property.
  ZQFieldValueListList values{3, reinterpret_cast<ZQFieldValueList *>(&flag)};
  ZQEntryIdListList ids{1, &c.entry};
  EXPECT_EQ(ZQIGetMultipleEntries(&c.context, c.schema, &ids, nullptr, &found, &values, &c.status),
            2u);
  EXPECT_EQ(found.count, 0u);
  EXPECT_EQ(found.items, nullptr);
  EXPECT_EQ(values.count, 0u);
  EXPECT_EQ(values.items, nullptr);
  // The next call resets the list without releasing its entries, so the entries of this failure
  // have to be released first or they would leak.
  FreeStatusList(&c.status, 0);
  ZQValueListList rows{4, nullptr};
  EXPECT_EQ(ZQIGetListSQL(&c.context, "select 1", 0, &rows, nullptr, &c.status), 2u);
  EXPECT_EQ(rows.count, 0u);
  FreeStatusList(&c.status, 0);
  ZQEntryList list{4, nullptr};
  EXPECT_EQ(ZQIGetListEntry(&c.context, c.schema, nullptr, nullptr, nullptr, 0, 0, 0, &list,
                            nullptr, &c.status),
            2u);
  EXPECT_EQ(list.count, 0u);
}

// --- What the host receives

TEST(EntryArguments, GetEntryCopiesIdsAndFieldsAndLendsTheSchema) {
  Host &host = EntryHost();
  Caller c;
  // Set by the handler while the call is running. Afterwards only its being set is tested, as
  // proof that the handler ran; the contents are read from the decoded snapshot instead.
  const ZQGetEntryArgs *live = nullptr;
  ZQEntryId *liveIds = nullptr;
  ZQNumericId *liveFields = nullptr;
  Bind<ZQGetEntryArgs, ZQGetEntryReturn>(host, 1528, "ZQGetEntryArgs_G5",
                                         [&](const ZQGetEntryArgs &a, ZQGetEntryReturn &r) {
                                           live = &a;
                                           liveIds = a.entryId.items;
                                           liveFields = a.fieldIds.items;
                                           EXPECT_EQ(a.schema, c.schema);  // the caller's text
                                           // The values are sent in both passes, also when the
                                           // record says they are not wanted. The second pass
                                           // therefore tests that the operation releases a reply
                                           // it has no output for.
                                           r.values = HostValues({5, 6});
                                           return 1u;
                                         });
  for (bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    host.ClearCalls();
    ZQFieldValueList out{};
    EXPECT_EQ(ZQIGetEntry(&c.context, c.schema, &c.entry, &c.fields, wanted ? &out : nullptr,
                          &c.status),
              0u);
    ASSERT_NE(live, nullptr);
    EXPECT_NE(liveIds, c.entry.items);  // copies
    EXPECT_NE(liveFields, c.fields.items);
    // The snapshot is what the host decoded from the record during the call. It can be read here,
    // after the copies that the live record pointed to have served their purpose.
    const auto &sent = Sent<ZQGetEntryArgs>(host.CallsOf(1528));
    EXPECT_STREQ(sent.schema, "Sales");
    ASSERT_EQ(sent.entryId.count, 2u);
    EXPECT_EQ(Part(sent.entryId, 0), "000000000000012");
    EXPECT_EQ(Part(sent.entryId, 1), "part2");
    ASSERT_EQ(sent.fieldIds.count, 3u);
    EXPECT_EQ(sent.fieldIds.items[2], 9u);
    // Whether the caller passed an output is told to the host through this field, so the two
    // passes must differ in it.
    EXPECT_EQ(sent.valuesWanted, wanted ? 1u : 0u);
    if (wanted) {
      EXPECT_EQ(Integers(out), (std::vector<int32_t>{5, 6}));
    }
    FreeFieldValueList(&out, 0);  // without an output the reply's values are released (LSan)
  }
}

TEST(EntryArguments, ChangesSendCopiesOfValuesAndTheirNumbers) {
  Host &host = EntryHost();
  Caller c;
  // Only the address is kept, to compare it with the caller's array. It must not be followed after
  // the call, because the copy belongs to the operation.
  const ZQFieldValue *seen = nullptr;
  Bind<ZQSetEntryArgs, ZQStatusReturn>(host, 1531, "ZQSetEntryArgs_G5a",
                                       [&](const ZQSetEntryArgs &a, ZQStatusReturn &) {
                                         seen = a.values.items;
                                         return 1u;
                                       });
  // The timestamp parameter is unsigned while the record holds a signed number. 0xFFFFFFFE is 2
  // below 2 to the power of 32 and arrives as -2, so the bits are passed on unchanged.
  EXPECT_EQ(ZQISetEntry(&c.context, c.schema, &c.entry, &c.values, 0xFFFFFFFEu, 9, &c.status), 0u);
  EXPECT_NE(seen, c.values.items);
  const auto &set = Sent<ZQSetEntryArgs>(host.CallsOf(1531));
  EXPECT_EQ(set.timestamp, -2);
  EXPECT_EQ(set.option, 9u);
  EXPECT_EQ(Integers(set.values), (std::vector<int32_t>{70, 71}));
  EXPECT_EQ(set.entryId.count, 2u);

  Bind<ZQMergeEntryArgs, ZQCreateEntryReturn>(host, 1534, "ZQMergeEntryArgs_G5b");
  char id[16];
  EXPECT_EQ(ZQIMergeEntry(&c.context, c.schema, &c.values, 4, id, &c.status), 0u);
  const auto &merged = Sent<ZQMergeEntryArgs>(host.CallsOf(1534));
  EXPECT_EQ(merged.option, 4u);
  // The caller of merge has no parameter for a qualifier or for the extra field, so both must go
  // out as 0 and not as whatever the memory held.
  EXPECT_EQ(merged.qualifier.operation, 0u);
  EXPECT_EQ(merged.extra, 0u);
  EXPECT_EQ(Integers(merged.values), (std::vector<int32_t>{70, 71}));

  Bind<ZQDeleteEntryArgs, ZQStatusReturn>(host, 1533, "ZQDeleteEntryArgs_G5");
  EXPECT_EQ(ZQIDeleteEntry(&c.context, c.schema, &c.entry, 3, &c.status), 0u);
  const auto &deleted = Sent<ZQDeleteEntryArgs>(host.CallsOf(1533));
  EXPECT_EQ(deleted.option, 3u);
  EXPECT_EQ(Part(deleted.entryId, 1), "part2");
}

TEST(EntryArguments, NewEntryIdsReachTheCallerAsFifteenCharactersAtMost) {
  struct Case {
    const char *hostId;
    // Counts the bytes the handler copies into the reply. For "abc" that is 4, with the
    // terminator; for the sixteen-character id it is 16, which leaves the literal's terminator out
    // on purpose.
    size_t hostBytes;
    const char *expected;
  };
  const Case cases[] = {
      {"abc", 4, "abc"},
      {"000000000000001", 16, "000000000000001"},
      // All 16 bytes filled, no terminator.
      {"0123456789ABCDEF", 16, "0123456789ABCDE"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.expected);
    // Create and merge return the id through the same reply type, so each id is tried on both and
    // must be cut in the same way: "0123456789ABCDEF" becomes "0123456789ABCDE", with the
    // terminator in the sixteenth byte.
    for (uint16_t slot : {1532, 1534}) {
      Host &host = EntryHost();
      // Works with either slot because it touches only the shared reply type. It captures the
      // current case by reference, so it may be used only within this turn of the loop.
      auto answer = [&](ZQCreateEntryReturn &r) {
        std::memcpy(r.entryId, k.hostId, k.hostBytes);
        return 1u;
      };
      if (slot == 1532) {
        Bind<ZQCreateEntryArgs, ZQCreateEntryReturn>(
            host, slot, "ZQCreateEntryArgs_G5",
            [&](const ZQCreateEntryArgs &, ZQCreateEntryReturn &r) { return answer(r); });
      } else {
        Bind<ZQMergeEntryArgs, ZQCreateEntryReturn>(
            host, slot, "ZQMergeEntryArgs_G5b",
            [&](const ZQMergeEntryArgs &, ZQCreateEntryReturn &r) { return answer(r); });
      }
      Caller c;
      // One byte more than the operation may write. The fill character makes a missing terminator
      // visible and leaves index 16 as a guard that must keep its '#'.
      char id[17];
      std::memset(id, '#', sizeof id);
      const uint32_t r = slot == 1532
                             ? ZQICreateEntry(&c.context, c.schema, &c.values, id, &c.status)
                             : ZQIMergeEntry(&c.context, c.schema, &c.values, 0, id, &c.status);
      EXPECT_EQ(r, 0u);
      EXPECT_STREQ(id, k.expected);
      EXPECT_EQ(id[16], '#');  // nothing beyond the 16 bytes
    }
  }
  // A failed create leaves the id empty.
  Host &host = EntryHost();
  host.SetAnswer(1532, 0);
  Caller c;
  // The old text shows that the buffer is emptied on failure: the host refuses this call, so no
  // new id can replace it.
  char id[16] = "stale";
  EXPECT_EQ(ZQICreateEntry(&c.context, c.schema, &c.values, id, &c.status), 2u);
  EXPECT_STREQ(id, "");
}

TEST(EntryArguments, ListEntriesCopiesQuerySortAndFields) {
  Host &host = EntryHost();
  Caller c;
  // A condition that compares field 7 on the left with the integer 42 on the right. The kind on
  // each side says which union member is in use: 1 goes with the field id and 2 with a value.
  ZQRelOperation relation{};
  relation.operation = 1;
  relation.left.kind = 1;
  relation.left.u.fieldId = 7;
  relation.right.kind = 2;
  relation.right.u.value.kind = 2;
  relation.right.u.value.u.integer = 42;
  ZQQualifierStruct query{};
  // Operation 4 goes with the relation pointer. The copy has to follow that pointer, which is why
  // the handler checks the relation's address and not just that of the query.
  query.operation = 4;
  query.u.relation = &relation;
  ZQEntryListField listField{};
  listField.fieldId = 8;
  listField.columnWidth = 20;
  // Three bytes are copied without a terminator, and memcmp below compares just those three. The
  // rest of the separator keeps the zeros from the initialiser.
  std::memcpy(listField.separator, " | ", 3);
  ZQEntryListFieldList listFields{1, &listField};
  ZQSortItem sortItem{9, 2};
  ZQSortList sort{1, &sortItem};
  const ZQGetListEntryArgs *live = nullptr;
  Bind<ZQGetListEntryArgs, ZQGetListEntryReturn>(
      host, 1535, "ZQGetListEntryArgs_G5",
      [&](const ZQGetListEntryArgs &a, ZQGetListEntryReturn &r) {
        live = &a;
        // These four checks draw the line between copied and lent: the relation, the list fields
        // and the sort items have new addresses, while the schema keeps the caller's.
        EXPECT_NE(a.qualifier.u.relation, &relation);
        EXPECT_NE(a.listFields.items, &listField);
        EXPECT_NE(a.sort.items, &sortItem);
        EXPECT_EQ(a.schema, c.schema);
        // Three entries in a larger array, as a host may allocate it.
        r.entries.count = 3;
        // Space for eight with three in use, so the operation has to go by the count. It allocates
        // an array of its own for the caller, which the test of a failed array allocation further
        // down depends on.
        r.entries.items = static_cast<ZQEntryListItem *>(std::calloc(8, sizeof(ZQEntryListItem)));
        for (uint32_t i = 0; i < 3; ++i) {
          ZQEntryListItem &item = r.entries.items[i];
          item.entryId = {1, static_cast<ZQEntryId *>(std::calloc(1, sizeof(ZQEntryId)))};
          // Pads the number with zeros to fifteen characters, so the third entry, with i equal to
          // 2, gets "000000000000003". One byte remains for the terminator.
          std::snprintf(item.entryId.items[0], sizeof(ZQEntryId), "%015u", i + 1);
          item.text = zq::testhost::HeapText("line " + std::to_string(i));
        }
        // Differs from the three entries in the reply on purpose: the number of matches has to
        // come from this field and not from the length of the list.
        r.matches = 40;
        return 1u;
      });
  ZQEntryList out{};
  uint32_t matches = 0;
  // The first entry, the maximum and the flag are 2, 3 and 1, all different, so an exchange of two
  // of them on the way to the record would show.
  EXPECT_EQ(ZQIGetListEntry(&c.context, c.schema, &query, &listFields, &sort, 2, 3, 1, &out,
                            &matches, &c.status),
            0u);
  ASSERT_NE(live, nullptr);
  const auto &sent = Sent<ZQGetListEntryArgs>(host.CallsOf(1535));
  EXPECT_EQ(sent.qualifier.operation, 4u);
  ASSERT_NE(sent.qualifier.u.relation, nullptr);
  EXPECT_EQ(sent.qualifier.u.relation->right.u.value.u.integer, 42);
  EXPECT_EQ(sent.listFields.items[0].columnWidth, 20u);
  EXPECT_EQ(std::memcmp(sent.listFields.items[0].separator, " | ", 3), 0);
  EXPECT_EQ(sent.sort.items[0].order, 2u);
  EXPECT_EQ(sent.firstEntry, 2u);
  EXPECT_EQ(sent.maxEntries, 3u);
  EXPECT_EQ(sent.flag, 1u);
  EXPECT_EQ(sent.countWanted, 1u);
  ASSERT_EQ(out.count, 3u);
  EXPECT_STREQ(out.items[2].text, "line 2");
  EXPECT_EQ(Part(out.items[2].entryId, 0), "000000000000003");
  EXPECT_EQ(matches, 40u);
  FreeEntryList(&out, 0);

  // No count wanted without a matches output; an empty reply hands over no array.
  Bind<ZQGetListEntryArgs, ZQGetListEntryReturn>(host, 1535, "ZQGetListEntryArgs_G5",
                                                 [](const ZQGetListEntryArgs &, ZQGetListEntryReturn &r) {
                                                   // An array with a count of 0. The caller receives a
                                                   // null pointer and could never release it, so the
                                                   // operation has to.
                                                   r.entries.items = static_cast<ZQEntryListItem *>(
                                                       std::calloc(4, sizeof(ZQEntryListItem)));
                                                   return 1u;
                                                 });
  host.ClearCalls();
  out = {};
  EXPECT_EQ(ZQIGetListEntry(&c.context, c.schema, nullptr, nullptr, nullptr, 0, 0, 0, &out,
                            nullptr, &c.status),
            0u);
  // A null matches pointer becomes a countWanted of 0, in contrast to the 1 of the first call.
  EXPECT_EQ(Sent<ZQGetListEntryArgs>(host.CallsOf(1535)).countWanted, 0u);
  EXPECT_EQ(Sent<ZQGetListEntryArgs>(host.CallsOf(1535)).qualifier.operation, 0u);
  EXPECT_EQ(out.count, 0u);
  EXPECT_EQ(out.items, nullptr);
}

TEST(EntryArguments, MultipleEntriesLendsTheIdsAndHandsOverFlagsAndValues) {
  Host &host = EntryHost();
  Caller c;
  // Both elements share the parts array of one Caller. That works because the operation lends the
  // ids to the host and neither copies nor releases them.
  ZQEntryIdList idItems[2] = {c.entry, c.entry};
  ZQEntryIdListList ids{2, idItems};
  Bind<ZQGetMultipleEntriesArgs, ZQGetMultipleEntriesReturn>(
      host, 1530, "ZQGetMultipleEntriesArgs_G5",
      [&](const ZQGetMultipleEntriesArgs &a, ZQGetMultipleEntriesReturn &r) {
        // The one input besides the schema that this operation does not copy. The field ids on the
        // next line are copied, so the two checks go opposite ways.
        EXPECT_EQ(a.entryIds.items, idItems);  // sent, not copied
        EXPECT_NE(a.fieldIds.items, c.fields.items);
        r.found = {2, static_cast<ZQFlagByte *>(std::calloc(2, 1))};
        r.found.items[0] = 1;
        // Three levels of heap memory: this array, one value array for each entry and the values
        // in it. In the second pass the operation has to release all of them while still handing
        // over the flags.
        r.values = {2, static_cast<ZQFieldValueList *>(std::calloc(2, sizeof(ZQFieldValueList)))};
        r.values.items[0] = HostValues({1});
        r.values.items[1] = HostValues({2, 3});
        r.firstNumber = 5;
        return 1u;
      });
  for (bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    host.ClearCalls();
    ZQFlagByteList found{};
    ZQFieldValueListList values{};
    EXPECT_EQ(ZQIGetMultipleEntries(&c.context, c.schema, &ids, &c.fields, &found,
                                    wanted ? &values : nullptr, &c.status),
              0u);
    const auto &sent = Sent<ZQGetMultipleEntriesArgs>(host.CallsOf(1530));
    EXPECT_EQ(sent.valuesWanted, wanted ? 1u : 0u);
    ASSERT_EQ(sent.entryIds.count, 2u);
    EXPECT_EQ(Part(sent.entryIds.items[1], 1), "part2");
    ASSERT_EQ(found.count, 2u);
    EXPECT_EQ(found.items[0], 1);
    EXPECT_EQ(found.items[1], 0);
    // Released in each pass, because the flags are a required output and arrive whether or not
    // values are wanted.
    std::free(found.items);
    if (wanted) {
      ASSERT_EQ(values.count, 2u);
      EXPECT_EQ(Integers(values.items[1]), (std::vector<int32_t>{2, 3}));
    } else {
      EXPECT_EQ(values.count, 0u);  // the host's values were released
    }
    FreeFieldValueListList(&values, 0);
  }
  EXPECT_EQ(ids.items, idItems);  // the caller's list is untouched
  EXPECT_EQ(c.entry.items, c.idParts);
}

TEST(EntryArguments, SqlTextIsLentAndRowsHandedOver) {
  Host &host = EntryHost();
  Caller c;
  const char *text = "select a from b";
  Bind<ZQGetListSQLArgs, ZQGetListSQLReturn>(
      host, 1586, "ZQGetListSQLArgs_G5", [&](const ZQGetListSQLArgs &a, ZQGetListSQLReturn &r) {
        // Equal addresses show that the text is lent, so it must stay valid until the call
        // returns.
        EXPECT_EQ(a.sql, text);
        // One row with one cell, nested as an array of rows that each hold an array of values.
        // Both arrays pass to the caller, who releases them with one call of FreeValueListList.
        r.rows = {1, static_cast<ZQValueList *>(std::calloc(1, sizeof(ZQValueList)))};
        r.rows.items[0] = {1, static_cast<ZQValue *>(std::calloc(1, sizeof(ZQValue)))};
        r.rows.items[0].items[0].kind = 2;
        r.rows.items[0].items[0].u.integer = 17;
        // Unrelated to the single row in the reply, so it shows that the count is passed on from
        // the host and not taken from the rows.
        r.matches = 99;
        return 1u;
      });
  ZQValueListList rows{};
  uint32_t matches = 0;
  EXPECT_EQ(ZQIGetListSQL(&c.context, text, 50, &rows, &matches, &c.status), 0u);
  const auto &sent = Sent<ZQGetListSQLArgs>(host.CallsOf(1586));
  EXPECT_STREQ(sent.sql, text);
  EXPECT_EQ(sent.maxRows, 50u);
  EXPECT_EQ(sent.countWanted, 1u);
  ASSERT_EQ(rows.count, 1u);
  EXPECT_EQ(rows.items[0].items[0].u.integer, 17);
  EXPECT_EQ(matches, 99u);
  FreeValueListList(&rows, 0);
}

TEST(EntryArguments, ServiceEntryCopiesItsInputsAndHandsOverItsValues) {
  Host &host = EntryHost();
  Caller c;
  Bind<ZQServiceEntryArgs, ZQServiceEntryReturn>(
      host, 1537, "ZQServiceEntryArgs_G5",
      [&](const ZQServiceEntryArgs &a, ZQServiceEntryReturn &r) {
        // All three input lists arrive at new addresses. The snapshot checks after the call then
        // show that the copies hold the same content.
        EXPECT_NE(a.values.items, c.values.items);
        EXPECT_NE(a.entryId.items, c.entry.items);
        EXPECT_NE(a.fieldIds.items, c.fields.items);
        r.values = HostValues({3, 4, 5});
        return 1u;
      });
  for (bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    host.ClearCalls();
    ZQFieldValueList out{};
    EXPECT_EQ(ZQIServiceEntry(&c.context, c.schema, &c.entry, &c.values, &c.fields,
                              wanted ? &out : nullptr, &c.status),
              0u);
    const auto &sent = Sent<ZQServiceEntryArgs>(host.CallsOf(1537));
    EXPECT_EQ(sent.valuesWanted, wanted ? 1u : 0u);
    EXPECT_EQ(Integers(sent.values), (std::vector<int32_t>{70, 71}));
    EXPECT_EQ(sent.fieldIds.count, 3u);
    EXPECT_EQ(Part(sent.entryId, 0), "000000000000012");
    // In the pass without an output, out keeps its initial zeros and gives an empty vector; the
    // three values the host sent were released by the operation.
    EXPECT_EQ(Integers(out), (wanted ? std::vector<int32_t>{3, 4, 5} : std::vector<int32_t>{}));
    FreeFieldValueList(&out, 0);
  }
}

TEST(EntryArguments, NullListsAreSentEmpty) {
  Host &host = EntryHost();
  Bind<ZQGetEntryArgs, ZQGetEntryReturn>(host, 1528, "ZQGetEntryArgs_G5");
  Caller c;
  // None of the missing inputs is an error for this call. The host decodes the missing schema as
  // an empty text and the missing lists with a count of 0.
  EXPECT_EQ(ZQIGetEntry(&c.context, nullptr, nullptr, nullptr, nullptr, &c.status), 0u);
  const auto &sent = Sent<ZQGetEntryArgs>(host.CallsOf(1528));
  EXPECT_STREQ(sent.schema, "");
  EXPECT_EQ(sent.entryId.count, 0u);
  EXPECT_EQ(sent.fieldIds.count, 0u);
}

// --- Memory: copies that fail, replies that are not handed over

TEST(EntryMemory, AFailedCopyEndsTheCallBeforeTheHost) {
  ZQQualifierStruct negated{};
  ZQQualifierStruct query{};
  // Operation 3 goes with a pointer to another qualifier. The nesting makes the copy of the query
  // take more than one step, so a failure can also strike while it is partly built.
  query.operation = 3;
  query.u.negated = &negated;
  ZQSortItem sortItem{1, 1};
  ZQSortList sort{1, &sortItem};
  ZQEntryListField field{};
  ZQEntryListFieldList listFields{1, &field};
  struct Case {
    const char *name;
    uint16_t slot;
    std::function<uint32_t(Caller &)> call;
    // Null for the operations that take no query. The two that do can fail in two ways: a failed
    // copy of the query is reported in the status list, and other failed copies only through the
    // result 300.
    const char *queryDetail = nullptr;  // the query's failed copy is reported under this name
  };
  const Case cases[] = {
      {"get", 1528,
       [](Caller &c) {
         return ZQIGetEntry(&c.context, c.schema, &c.entry, &c.fields, nullptr, &c.status);
       }},
      {"set", 1531,
       [](Caller &c) {
         return ZQISetEntry(&c.context, c.schema, &c.entry, &c.values, 0, 0, &c.status);
       }},
      {"create", 1532,
       [](Caller &c) { return ZQICreateEntry(&c.context, c.schema, &c.values, nullptr, &c.status); }},
      {"delete", 1533,
       [](Caller &c) { return ZQIDeleteEntry(&c.context, c.schema, &c.entry, 0, &c.status); }},
      {"merge", 1534,
       [](Caller &c) {
         return ZQIMergeEntry(&c.context, c.schema, &c.values, 0, nullptr, &c.status);
       }},
      {"multiple", 1530,
       [](Caller &c) {
         ZQEntryIdListList ids{1, &c.entry};
         // This output is required, so it cannot be left null as in the cases around it; without
         // it the call would end in 292 and never reach a copy.
         ZQFlagByteList found{};
         uint32_t r = ZQIGetMultipleEntries(&c.context, c.schema, &ids, &c.fields, &found,
                                            nullptr, &c.status);
         std::free(found.items);
         return r;
       }},
      {"service", 1537,
       [](Caller &c) {
         return ZQIServiceEntry(&c.context, c.schema, &c.entry, &c.values, &c.fields, nullptr,
                                &c.status);
       }},
      {"list", 1535,
       [&](Caller &c) {
         ZQEntryList out{};
         uint32_t r = ZQIGetListEntry(&c.context, c.schema, &query, &listFields, &sort, 0, 0, 0,
                                      &out, nullptr, &c.status);
         FreeEntryList(&out, 0);
         return r;
       },
       "ZQIGetListEntry"},
      {"list with fields", 1603,
       [&](Caller &c) {
         return ZQIGetListEntryWithFields(&c.context, c.schema, &query, &listFields, &sort, 0, 0,
                                          0, nullptr, nullptr, &c.status);
       },
       "ZQIGetListEntryEithFields"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = EntryHost();
    // No snapshots: their decoding would allocate through the library's codecs.
    Binding plain = host.BindingOf(k.slot);
    // Only the decoding is switched off; the slot still answers and its calls are still recorded,
    // which the checks below need.
    plain.argsCodec = nullptr;
    host.Bind(k.slot, plain);
    // The thread's context and the first call's pieces are made outside the counted runs.
    {
      Caller warm;
      k.call(warm);
    }
    // The body runs again and again with a different allocation failing, and each run has to tell
    // by InjectedFailure which outcome to expect. It therefore makes its own Caller and clears the
    // recorded calls each time.
    const int points = zq::test::ForEachAllocationFailure([&] {
      host.ClearCalls();
      Caller c;
      const uint32_t r = k.call(c);
      if (!zq::test::InjectedFailure()) {
        EXPECT_EQ(r, 0u);
        return;
      }
      // Neither the operation's slot nor the opening of the bracket on 1526 may appear, so a
      // failed copy never leaves a bracket open. Calls on slot 1680 are not tested here.
      EXPECT_TRUE(host.CallsOf(k.slot).empty());
      EXPECT_TRUE(host.CallsOf(1526).empty());
      // A result other than 300 is accepted only where a query was copied, and must then be 2 with
      // the single 9905 entry. In all other cases the result is a bare 300 and the status list
      // stays empty.
      if (k.queryDetail != nullptr && r != 300u) {
        EXPECT_EQ(r, 2u);
        EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, k.queryDetail}}));
      } else {
        EXPECT_EQ(r, 300u);
        EXPECT_EQ(c.status.count, 0u);
      }
    });
    EXPECT_GE(points, 1);
  }
}

TEST(EntryMemory, NoRoomForTheEntriesArrayReports300AndHandsNothingOver) {
  Host &host = EntryHost();
  Bind<ZQGetListEntryArgs, ZQGetListEntryReturn>(
      host, 1535, "ZQGetListEntryArgs_G5", [](const ZQGetListEntryArgs &, ZQGetListEntryReturn &r) {
        // The host answers with one entry that owns a text. As the caller's array cannot be
        // allocated, the operation has to release this array and the text.
        r.entries = {1, static_cast<ZQEntryListItem *>(std::calloc(1, sizeof(ZQEntryListItem)))};
        r.entries.items[0].text = zq::testhost::HeapText("kept by nobody");
        return 1u;
      });
  Binding plain = host.BindingOf(1535);
  plain.argsCodec = nullptr;
  host.Bind(1535, plain);
  // A note that must not appear in the result, which lets the test tell a replaced status list
  // from one that was merged.
  host.SetReplyStatus(1535, {{0, 5, "note", ""}});
  Caller c;
  ZQEntryList out{};
  {
    Caller warm;  // the thread's context is made outside the counted call
    (void)(ZQIGetListEntry(&warm.context, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, &out,
                              nullptr, &warm.status));
    FreeEntryList(&out, 0);
  }
  {
    // No input is copied: the first allocation of the call is the array.
    zq::test::FailNthAllocation fail(1);
    EXPECT_EQ(ZQIGetListEntry(&c.context, c.schema, nullptr, nullptr, nullptr, 0, 0, 0, &out,
                              nullptr, &c.status),
              2u);
    EXPECT_TRUE(zq::test::InjectedFailure());
  }
  // The error stands alone: the host's note 5 is gone although the host call itself succeeded.
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 300, ""}}));
  EXPECT_EQ(out.count, 0u);
  EXPECT_EQ(out.items, nullptr);
}

TEST(EntryIdLists, EqualWhenEveryPartIsTheSameText) {
  ZQEntryId a[2] = {"000000000000001", "x"};
  ZQEntryId b[2] = {"000000000000001", "x"};
  ZQEntryId c[2] = {"000000000000001", "y"};
  // A part without a terminator is legal, so the comparison has to stop at the size of the part
  // and must not look for a zero byte beyond it.
  ZQEntryId full[1];
  std::memset(full[0], 'z', sizeof(ZQEntryId));  // no terminator in the part
  ZQEntryId fullToo[1];
  std::memset(fullToo[0], 'z', sizeof(ZQEntryId));
  ZQEntryIdList la{2, a}, lb{2, b}, lc{2, c}, one{1, a}, none{0, nullptr}, lf{1, full},
      lf2{1, fullToo};
  struct Case {
    const ZQEntryIdList *x;
    const ZQEntryIdList *y;
    int32_t equal;
  };
  // Lists of different length are unequal even when the shorter one agrees as far as it goes. Two
  // empty lists are equal, but a null pointer equals nothing, not even another null pointer.
  const Case cases[] = {
      {&la, &lb, 1}, {&la, &lc, 0}, {&la, &one, 0}, {&none, &none, 1},
      {&la, nullptr, 0}, {nullptr, &la, 0}, {nullptr, nullptr, 0}, {&lf, &lf2, 1},
  };
  for (const Case &k : cases) EXPECT_EQ(EntryIdListsEqual(k.x, k.y), k.equal);
}

// --- The host's entry store behind the four procedures

TEST(EntryStore, CreateSetGetDeleteRoundTrip) {
  Host &host = EntryHost();
  // Puts a store behind the create, set, get and delete slots in place of the empty answers from
  // EntryHost, so it has to come after it. From here on each call depends on what the earlier ones
  // left.
  zq::testhost::ServeEntries(host);
  Caller c;
  char id[16];
  ASSERT_EQ(ZQICreateEntry(&c.context, c.schema, &c.values, id, &c.status), 0u);
  EXPECT_EQ(std::strlen(id), 15u);
  // Uses the returned buffer directly as a list with one part. The list only points at id, so the
  // buffer has to keep its content until the last call of the test.
  ZQEntryIdList entry{1, reinterpret_cast<ZQEntryId *>(id)};
  // Changes field 8 alone. The entry was created with 70 and 71, and reading it gives 70 and 81,
  // so a set leaves the fields it does not name as they were.
  ZQFieldValue change[1] = {};
  change[0].fieldId = 8;
  change[0].value.kind = 2;
  change[0].value.u.integer = 81;
  ZQFieldValueList changes{1, change};
  ASSERT_EQ(ZQISetEntry(&c.context, c.schema, &entry, &changes, 0, 0, &c.status), 0u);
  ZQFieldValueList read{};
  ASSERT_EQ(ZQIGetEntry(&c.context, c.schema, &entry, nullptr, &read, &c.status), 0u);
  EXPECT_EQ(Integers(read), (std::vector<int32_t>{70, 81}));
  // Needed before read is used again: the next get clears the output without releasing what it
  // held.
  FreeFieldValueList(&read, 0);
  ASSERT_EQ(ZQIDeleteEntry(&c.context, c.schema, &entry, 0, &c.status), 0u);
  EXPECT_EQ(ZQIGetEntry(&c.context, c.schema, &entry, nullptr, &read, &c.status), 2u);
  // The number comes from the host's store and is passed through, in contrast to the 9905 that a
  // refused host call produces.
  EXPECT_EQ(c.status.Entries(), (Entries{{2, zq::testhost::kNoSuchEntry, ""}}));
  EXPECT_EQ(read.count, 0u);
}

// --- Large byte values

// The container as the host packs it, with zlib (never the library's packing).
std::string Container(const std::string &data) {
  return zq::testhost::PackedContainer(data);
}

// Makes text that packs well but is not uniform. It repeats eight letters and shifts them by 0, 1
// or 2 with every 512 bytes: position 0 is 'a', 512 is 'b', 1024 is 'c' and 1536 is 'a' again. A
// block that went missing or moved would therefore show.
std::string Patterned(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>("abcdefgh"[i % 8] + (i / 512) % 3);
  return s;
}

// Takes a function and not finished data, because each reply gives its bytes away and the next
// call needs a new block. Whatever the function captures by reference has to outlive the binding.
void BindBlob(Host &host, std::function<ZQCountedString()> reply) {
  Bind<ZQGetEntryBLOBArgs, ZQBytesReturn>(host, 1529, "ZQGetEntryBLOBArgs_G5",
                                          [reply](const ZQGetEntryBLOBArgs &, ZQBytesReturn &r) {
                                            r.data = reply();
                                            return 1u;
                                          });
}

ZQAttachLocation BufferLocation() {
  // The zero fill gives the buffer a null pointer and a size of 0, so the location can be passed
  // to free whatever the call does.
  ZQAttachLocation location{};
  location.locationType = ZQ_LOC_BUFFER;
  return location;
}

TEST(EntryBlob, PlainCompressedAndMalformedReplies) {
  const std::string big = Patterned(100000);
  std::string damaged = Container("some text worth packing, some text worth packing");
  damaged[damaged.size() - 1] ^= 0x5a;  // the CRC no longer matches
  struct Case {
    const char *name;
    std::function<ZQCountedString()> reply;
    uint32_t result;
    Entries status;
    const std::string *data;  // null: no buffer handed over
  };
  const std::string hello = "hello world", empty, abc = "abc";
  // DataReply takes the flag, the length for the header and the bytes. A flag that is set does not
  // by itself make the bytes compressed: with 7 and "abc" the caller gets "abc" as it is. Bytes
  // that are a container but do not unpack end in 160.
  const Case cases[] = {
      // The header's length is not what the caller gets for plain data.
      {"plain", [&] { return zq::testhost::DataReply(0, 999, hello); }, 0, {}, &hello},
      {"plain, empty", [&] { return zq::testhost::DataReply(0, 0, ""); }, 0, {}, &empty},
      {"compressed", [&] { return zq::testhost::DataReply(1, 100000, Container(big)); }, 0, {},
       &big},
      {"flag set, no container", [&] { return zq::testhost::DataReply(7, 3, abc); }, 0, {}, &abc},
      {"damaged container", [&] { return zq::testhost::DataReply(1, 49, damaged); }, 2,
       {{2, 160, "ZQIGetEntryBlob"}}, nullptr},
      {"no bytes", [] { return ZQCountedString{}; }, 2,
       {{2, 9905, "ZQIGetEntryBLOB -- output buffer NULL"}}, nullptr},
      {"shorter than the header",
       [] {
         // Five bytes are too few for the header, so there is no data to speak of. The operation
         // answers as it does for a reply with no bytes at all, with 9905 and the same detail.
         ZQCountedString s{5, static_cast<char *>(std::malloc(5))};
         std::memcpy(s.bytes, "\0\0\0\0\0", 5);
         return s;
       },
       2, {{2, 9905, "ZQIGetEntryBLOB -- output buffer NULL"}}, nullptr},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = EntryHost();
    BindBlob(host, k.reply);
    host.SetEcho(31, 32);
    Caller c;
    ZQAttachLocation location = BufferLocation();
    EXPECT_EQ(ZQIGetEntryBLOB(&c.context, c.schema, &c.entry, 12, &location, &c.status), k.result);
    EXPECT_EQ(c.status.Entries(), k.status);
    EXPECT_EQ(location.locationType, ZQ_LOC_BUFFER);
    if (k.data == nullptr) {
      EXPECT_EQ(location.u.buffer.data, nullptr);
      EXPECT_EQ(location.u.buffer.size, 0u);
      // In the failing cases the host call itself succeeded and sent an echo of 31 and 32. The
      // context still stays at 0, so the echo is stored only once the reply has proved usable.
      EXPECT_EQ(c.context.firstWord, 0u);
    } else {
      // Also holds for the empty value: a success hands over a buffer that is not null even when
      // its size is 0, so a caller can tell an empty value from a failed call.
      ASSERT_NE(location.u.buffer.data, nullptr);
      EXPECT_EQ(std::string(location.u.buffer.data, location.u.buffer.size), *k.data);
      EXPECT_EQ(c.context.firstWord, 31u);
      EXPECT_EQ(c.context.secondWord, 32u);
    }
    std::free(location.u.buffer.data);
  }
}

TEST(EntryBlob, SendsTheFieldAndACopyOfTheId) {
  Host &host = EntryHost();
  Caller c;
  const ZQEntryId *seen = nullptr;
  Bind<ZQGetEntryBLOBArgs, ZQBytesReturn>(host, 1529, "ZQGetEntryBLOBArgs_G5",
                                          [&](const ZQGetEntryBLOBArgs &a, ZQBytesReturn &r) {
                                            EXPECT_EQ(a.schema, c.schema);
                                            seen = a.entryId.items;
                                            r.data = zq::testhost::DataReply(0, 1, "x");
                                            return 1u;
                                          });
  ZQAttachLocation location = BufferLocation();
  // The field id is 2 to the power of 29 plus 1; its highest and lowest bits both have to arrive,
  // so a number cut to fewer bits would be noticed.
  EXPECT_EQ(ZQIGetEntryBLOB(&c.context, c.schema, &c.entry, 536870913, &location, &c.status), 0u);
  EXPECT_NE(seen, c.entry.items);
  const auto calls = host.Calls();
  ASSERT_EQ(Slots(calls), (std::vector<uint16_t>{1680, 1526, 1529, 1527}));
  EXPECT_EQ(calls[1].second, 80u);
  const auto &sent = Sent<ZQGetEntryBLOBArgs>(host.CallsOf(1529));
  EXPECT_STREQ(sent.schema, "Sales");
  EXPECT_EQ(sent.fieldId, 536870913u);
  EXPECT_EQ(Part(sent.entryId, 1), "part2");
  std::free(location.u.buffer.data);
}

TEST(EntryBlob, RefusalsAndHostFailures) {
  Host &host = EntryHost();
  Caller c;
  // The buffer is the one accepted place for the data. A file name, a zeroed type and 3 are all
  // refused in the same way, with the detail that names the required type.
  for (uint32_t type : {ZQ_LOC_FILENAME, 0u, 3u}) {
    SCOPED_TRACE(type);
    ZQAttachLocation location{};
    location.locationType = type;
    EXPECT_EQ(ZQIGetEntryBLOB(&c.context, c.schema, &c.entry, 1, &location, &c.status), 2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 8700, "Must be ZQ_LOC_BUFFER"}}));
    // Each call resets the list without releasing it, so every turn of the loop has to release its
    // own entry.
    FreeStatusList(&c.status, 0);
  }
  EXPECT_EQ(ZQIGetEntryBLOB(&c.context, c.schema, &c.entry, 1, nullptr, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 233, ""}}));
  FreeStatusList(&c.status, 0);
  EXPECT_TRUE(host.Calls().empty());

  // A failed host call merges the reply's messages and releases its bytes.
  BindBlob(host, [] { return zq::testhost::DataReply(0, 4, "data"); });
  host.SetAnswer(1529, 0);
  host.SetReplyStatus(1529, {{1, 77, "host says", "why"}});
  ZQAttachLocation location = BufferLocation();
  EXPECT_EQ(ZQIGetEntryBLOB(&c.context, c.schema, &c.entry, 1, &location, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, "ZQIGetEntryBLOB"}, {1, 77, "why"}}));
  // The host's four bytes were in the reply of the failed call, but they must not reach the
  // caller.
  EXPECT_EQ(location.u.buffer.data, nullptr);
}

TEST(EntryBlob, EveryFailedAllocationIsReportedAndLeavesNothing) {
  Host &host = EntryHost();
  const std::string text = Patterned(5000);
  // The container is packed anew for each reply, by the host's own code. The reply is marked as
  // compressed, so the runs below also go through unpacking.
  BindBlob(host, [&] { return zq::testhost::DataReply(1, 5000, Container(text)); });
  Binding plain = host.BindingOf(1529);
  plain.argsCodec = nullptr;
  host.Bind(1529, plain);
  {
    // One complete call ahead of the counted ones, so that memory made once for the thread does
    // not count as an allocation of the operation.
    Caller warm;
    ZQAttachLocation location = BufferLocation();
    ZQIGetEntryBLOB(&warm.context, warm.schema, &warm.entry, 1, &location, &warm.status);
    std::free(location.u.buffer.data);
  }
  // Collected over all runs, because one run can show only one kind of failure. At the end both
  // must have occurred: no room for the data, reported as 300, and a failure while unpacking.
  bool sawNoRoom = false, sawUnpack = false;
  const int points = zq::test::ForEachAllocationFailure([&] {
    Caller c;
    ZQAttachLocation location = BufferLocation();
    const uint32_t r = ZQIGetEntryBLOB(&c.context, c.schema, &c.entry, 1, &location, &c.status);
    if (!zq::test::InjectedFailure()) {
      EXPECT_EQ(r, 0u);
      EXPECT_EQ(std::string(location.u.buffer.data, location.u.buffer.size), text);
    } else if (r == 300u) {
      EXPECT_EQ(c.status.count, 0u);  // the id's copy: returned, not reported
    } else {
      EXPECT_EQ(r, 2u);
      const auto entries = c.status.Entries();
      ASSERT_EQ(entries.size(), 1u);
      sawNoRoom |= entries[0] == Status::Entry{2, 300, ""};
      // Running out of memory while unpacking gives the same number and detail as a damaged
      // container, so a caller cannot tell the two apart.
      sawUnpack |= entries[0] == Status::Entry{2, 160, "ZQIGetEntryBlob"};
      EXPECT_EQ(location.u.buffer.data, nullptr);
    }
    std::free(location.u.buffer.data);
  });
  // At least one failure each for the copy of the id, the room for the data and the unpacking.
  EXPECT_GE(points, 3);
  EXPECT_TRUE(sawNoRoom);
  EXPECT_TRUE(sawUnpack);
}

// --- Entries with their values

ZQEntryWithFieldsList *HeldEntries(uint32_t n) {
  // Builds n entries on the heap, each with an id of one part and two values. The entry at index 1
  // gets the id "000000000000002" and the values 10 and 11.
  ZQEntryWithFieldsList list{n, static_cast<ZQEntryWithFields *>(
                                    std::calloc(n, sizeof(ZQEntryWithFields)))};
  for (uint32_t i = 0; i < n; ++i) {
    list.items[i].entryId = {1, static_cast<ZQEntryId *>(std::calloc(1, sizeof(ZQEntryId)))};
    std::snprintf(list.items[i].entryId.items[0], sizeof(ZQEntryId), "%015u", i + 1);
    // An entry holds its values through a pointer, so the list structure needs its own block in
    // addition to the array it points to. Both have to be released with the entry.
    auto *values = static_cast<ZQFieldValueList *>(std::malloc(sizeof(ZQFieldValueList)));
    *values = HostValues({static_cast<int32_t>(10 * i), static_cast<int32_t>(10 * i + 1)});
    list.items[i].fieldValues = values;
  }
  // The reply carries a pointer to the list, so the local structure cannot be used for it; Held
  // gives the pointer that goes into the reply.
  return zq::testhost::Held(list);
}

TEST(EntryListWithFields, HandsOverTheHostsListOrReleasesIt) {
  Host &host = EntryHost();
  Caller c;
  ZQSortItem sortItem{9, 1};
  ZQSortList sort{1, &sortItem};
  // Captured by reference in the handler. Changing it between the calls changes the next reply
  // without a new binding; 0 stands for a null list pointer.
  uint32_t listed = 2;
  Bind<ZQGetListEntryArgs, ZQListPointerReturn>(
      host, 1603, "ZQGetListEntryArgs_G5",
      [&](const ZQGetListEntryArgs &a, ZQListPointerReturn &r) {
        EXPECT_EQ(a.schema, c.schema);
        EXPECT_NE(a.sort.items, &sortItem);
        r.entries = listed != 0 ? HeldEntries(listed) : nullptr;
        r.matches = 12;
        return 1u;
      });
  ZQEntryWithFieldsList out{};
  uint32_t matches = 0;
  EXPECT_EQ(ZQIGetListEntryWithFields(&c.context, c.schema, nullptr, nullptr, &sort, 5, 6, 1,
                                      &out, &matches, &c.status),
            0u);
  const auto calls = host.Calls();
  ASSERT_EQ(Slots(calls), (std::vector<uint16_t>{1680, 1526, 1603, 1527}));
  EXPECT_EQ(calls[1].second, 73u);
  const auto &sent = Sent<ZQGetListEntryArgs>(host.CallsOf(1603));
  EXPECT_EQ(sent.firstEntry, 5u);
  EXPECT_EQ(sent.maxEntries, 6u);
  EXPECT_EQ(sent.flag, 1u);
  EXPECT_EQ(sent.countWanted, 1u);
  EXPECT_EQ(sent.sort.items[0].fieldId, 9u);
  ASSERT_EQ(out.count, 2u);
  EXPECT_EQ(Part(out.items[1].entryId, 0), "000000000000002");
  ASSERT_NE(out.items[1].fieldValues, nullptr);
  EXPECT_EQ(Integers(*out.items[1].fieldValues), (std::vector<int32_t>{10, 11}));
  EXPECT_EQ(matches, 12u);
  FreeEntryWithFieldsList(&out, 0);

  // Without an entries output the host's list goes whole (LSan); without a list nothing comes.
  host.ClearCalls();
  EXPECT_EQ(ZQIGetListEntryWithFields(&c.context, c.schema, nullptr, nullptr, nullptr, 0, 0, 0,
                                      nullptr, nullptr, &c.status),
            0u);
  EXPECT_EQ(Sent<ZQGetListEntryArgs>(host.CallsOf(1603)).countWanted, 0u);
  listed = 0;
  // A leftover count of 7 that has to become 0. The host sends no list in this call, so there is
  // nothing in the reply that could overwrite it.
  out = {7, nullptr};
  EXPECT_EQ(ZQIGetListEntryWithFields(&c.context, c.schema, nullptr, nullptr, nullptr, 0, 0, 0,
                                      &out, nullptr, &c.status),
            0u);
  EXPECT_EQ(out.count, 0u);

  // A failed call drops the reply's messages.
  listed = 3;
  // The handler still builds three entries although the call is refused, so the operation has to
  // release a complete list on its failure path as well.
  host.SetAnswer(1603, 0);
  host.SetReplyStatus(1603, {{1, 77, "host says", "why"}});
  EXPECT_EQ(ZQIGetListEntryWithFields(&c.context, c.schema, nullptr, nullptr, nullptr, 0, 0, 0,
                                      &out, nullptr, &c.status),
            2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, "ZQIGetListEntryEithFields"}}));
  EXPECT_EQ(out.count, 0u);
}

// --- Entries drawn from several schemas

// The caller's query: one source joined on a condition, two fields, a where condition over a
// nested pair, a sort, a group-by field and a condition over groups; the caller's own memory.
struct MultiSchemaQuery {
  ZQMultiSchemaQualifierStruct2 joinLeaf{}, whereLeft{}, whereRight{};
  ZQMultiSchemaQueryFromStruct2 item{};
  ZQMultiSchemaQueryFromList2 from{1, &item};
  // Alias, field id and function number. The first field has function 0 and the second 3, which
  // the test looks for in the decoded record.
  ZQMultiSchemaFieldFuncStruct fieldItems[2] = {{"s", 7, 0}, {"s", 8, 3}};
  ZQMultiSchemaFieldFuncList fields{2, fieldItems};
  ZQMultiSchemaQualifierStruct2 where{};
  ZQMultiSchemaSortStruct sortItem{{"s", 7}, 1};
  ZQMultiSchemaSortList sort{1, &sortItem};
  ZQMultiSchemaFieldIdStruct groupItem{"s", 8};
  ZQMultiSchemaFieldIdList groupBy{1, &groupItem};
  ZQMultiSchemaQualifierStruct3 having{};
  // Joins the parts by pointers into this same object, so it must not be copied or moved while a
  // query is in use. The source keeps kind 0, under which its schema name is sent.
  MultiSchemaQuery() {
    std::strcpy(item.source.u.schema, "Sales");
    std::strcpy(item.alias, "s");
    item.joinType = 2;
    item.joinQualifier = &joinLeaf;
    // The three leaves have the same shape: operation 5, which goes with a plain field, under the
    // alias "s". Their field ids are set separately so that left and right can be told apart.
    for (auto *leaf : {&joinLeaf, &whereLeft, &whereRight}) {
      leaf->operation = 5;
      std::strcpy(leaf->u.field.alias, "s");
    }
    whereLeft.u.field.fieldId = 7;
    whereRight.u.field.fieldId = 8;
    where.operation = 1;
    where.u.andOr = {&whereLeft, &whereRight};
    // The condition over groups has a type of its own, whose field also carries a function number.
    // It is set to 3 to match the second field of the query.
    having.operation = 5;
    having.u.field = {"s", 8, 3};
  }
};

// Rows as the host builds them: cells of text values under their aliases.
ZQMultiSchemaFieldFuncValueListList *HostRows(uint32_t n) {
  // Builds n rows with one cell each. The cell at row 1 holds the text "row 1" under alias "s" and
  // field 7.
  ZQMultiSchemaFieldFuncValueListList rows{n, nullptr};
  rows.items = static_cast<ZQMultiSchemaFieldFuncValueList *>(
      std::calloc(n + 1, sizeof(ZQMultiSchemaFieldFuncValueList)));
  for (uint32_t r = 0; r < n; ++r) {
    rows.items[r] = {1, static_cast<ZQMultiSchemaFieldFuncValueStruct *>(
                            std::calloc(1, sizeof(ZQMultiSchemaFieldFuncValueStruct)))};
    ZQMultiSchemaFieldFuncValueStruct &cell = rows.items[r].items[0];
    std::snprintf(cell.field.alias, sizeof cell.field.alias, "s");
    cell.field.fieldId = 7;
    cell.value.kind = 4;
    // strdup allocates with malloc, so the text can be released together with the cell. The
    // temporary string is gone at the end of this line, which makes the copy necessary.
    cell.value.u.text = strdup(("row " + std::to_string(r)).c_str());
  }
  return zq::testhost::Held(rows);
}

TEST(EntryListMultiSchema, SendsCopiesOfEveryInputAndHandsOverTheRows) {
  Host &host = EntryHost();
  Caller c;
  MultiSchemaQuery q;
  uint32_t listed = 2;
  Bind<ZQGetListEntryWithMultiSchemaFieldsArgs, ZQMultiSchemaListPointerReturn>(
      host, 1666, "ZQGetListEntryWithMultiSchemaFieldsArgs_G5b",
      [&](const ZQGetListEntryWithMultiSchemaFieldsArgs &a, ZQMultiSchemaListPointerReturn &r) {
        // Copies, not the caller's memory, down to the leaves.
        EXPECT_NE(a.sources.items, &q.item);
        // The join condition hangs from the source by a pointer, so copying the array of sources
        // alone would still leave this address the caller's. The two halves of the where condition
        // below are tested for the same reason.
        EXPECT_NE(a.sources.items[0].joinQualifier, &q.joinLeaf);
        EXPECT_NE(a.fields.items, q.fieldItems);
        EXPECT_NE(a.qualifier.u.andOr.left, &q.whereLeft);
        EXPECT_NE(a.qualifier.u.andOr.right, &q.whereRight);
        EXPECT_NE(a.sort.items, &q.sortItem);
        EXPECT_NE(a.groupBy.items, &q.groupItem);
        // The number of rows can be changed from outside between calls; 0 gives a null pointer
        // instead of an empty list.
        r.rows = listed != 0 ? HostRows(listed) : nullptr;
        r.matches = 40;
        return 1u;
      });
  ZQMultiSchemaFieldFuncValueListList rows{};
  uint32_t matches = 0;
  EXPECT_EQ(ZQIGetListEntryWithMultiSchemaFields(&c.context, &q.from, &q.fields, &q.where, &q.sort,
                                                 3, 25, 1, &q.groupBy, &q.having, &rows, &matches,
                                                 &c.status),
            0u);
  const auto calls = host.Calls();
  ASSERT_EQ(Slots(calls), (std::vector<uint16_t>{1680, 1526, 1666, 1527}));
  EXPECT_EQ(calls[1].second, 171u);
  // The record as the host decodes it.
  const auto &sent = Sent<ZQGetListEntryWithMultiSchemaFieldsArgs>(host.CallsOf(1666));
  ASSERT_EQ(sent.sources.count, 1u);
  EXPECT_EQ(sent.sources.items[0].source.kind, 0u);
  EXPECT_STREQ(sent.sources.items[0].source.u.schema, "Sales");
  EXPECT_STREQ(sent.sources.items[0].alias, "s");
  EXPECT_EQ(sent.sources.items[0].joinType, 2u);
  ASSERT_NE(sent.sources.items[0].joinQualifier, nullptr);
  EXPECT_EQ(sent.sources.items[0].joinQualifier->operation, 5u);
  ASSERT_EQ(sent.fields.count, 2u);
  EXPECT_EQ(sent.fields.items[1].function, 3);
  ASSERT_EQ(sent.qualifier.operation, 1u);
  ASSERT_NE(sent.qualifier.u.andOr.right, nullptr);
  // Field 8 belongs to the right half of the pair, so this also shows that left and right were not
  // exchanged in copying.
  EXPECT_EQ(sent.qualifier.u.andOr.right->u.field.fieldId, 8u);
  ASSERT_EQ(sent.sort.count, 1u);
  EXPECT_EQ(sent.sort.items[0].order, 1u);
  EXPECT_EQ(sent.firstEntry, 3u);
  EXPECT_EQ(sent.maxEntries, 25u);
  EXPECT_EQ(sent.flag, 1u);
  EXPECT_EQ(sent.countWanted, 1u);
  ASSERT_EQ(sent.groupBy.count, 1u);
  EXPECT_EQ(sent.groupBy.items[0].fieldId, 8u);
  EXPECT_EQ(sent.having.operation, 5u);
  EXPECT_EQ(sent.having.u.field.function, 3);
  // The host's rows are the caller's now; the caller's query is untouched.
  ASSERT_EQ(rows.count, 2u);
  EXPECT_STREQ(rows.items[1].items[0].value.u.text, "row 1");
  EXPECT_EQ(matches, 40u);
  EXPECT_EQ(q.where.u.andOr.left, &q.whereLeft);
  FreeMultiSchemaFieldFuncValueListList(&rows, 0);

  // No where or group condition: their kinds alone; without a rows output the host's rows go
  // whole (the leak checker sees them); without rows nothing comes.
  host.ClearCalls();
  EXPECT_EQ(ZQIGetListEntryWithMultiSchemaFields(&c.context, &q.from, nullptr, nullptr, nullptr, 0,
                                                 0, 0, nullptr, nullptr, nullptr, nullptr,
                                                 &c.status),
            0u);
  const auto &bare = Sent<ZQGetListEntryWithMultiSchemaFieldsArgs>(host.CallsOf(1666));
  EXPECT_EQ(bare.qualifier.operation, 0u);
  EXPECT_EQ(bare.having.operation, 0u);
  EXPECT_EQ(bare.countWanted, 0u);
  EXPECT_EQ(bare.fields.count, 0u);
  listed = 0;
  // A made-up count without an array. The first rows were released above, so nothing is lost when
  // the call clears this.
  rows = {9, nullptr};
  EXPECT_EQ(ZQIGetListEntryWithMultiSchemaFields(&c.context, &q.from, nullptr, nullptr, nullptr, 0,
                                                 0, 0, nullptr, nullptr, &rows, nullptr,
                                                 &c.status),
            0u);
  EXPECT_EQ(rows.count, 0u);
  EXPECT_EQ(rows.items, nullptr);

  // A failed call merges the reply's messages, hands nothing over and releases the rows.
  listed = 3;
  host.SetAnswer(1666, 0);
  host.SetReplyStatus(1666, {{1, 77, "host says", "why"}});
  EXPECT_EQ(ZQIGetListEntryWithMultiSchemaFields(&c.context, &q.from, &q.fields, &q.where, &q.sort,
                                                 0, 0, 0, &q.groupBy, &q.having, &rows, &matches,
                                                 &c.status),
            2u);
  // This operation merges the host's message after its own entry, while the list with fields on
  // slot 1603 drops it. A change to the shared failure handling has to keep both.
  EXPECT_EQ(c.status.Entries(),
            (Entries{{2, 9905, "ZQIGetListEntryWithMultiSchemaFields"}, {1, 77, "why"}}));
  EXPECT_EQ(rows.count, 0u);
}

// A copy that fails ends the call before the host with the copy's number under the operation's
// name; what was copied is released.
TEST(EntryListMultiSchema, EveryFailedCopyIsReportedAndLeavesNothing) {
  Host &host = EntryHost();
  Binding plain = host.BindingOf(1666);
  plain.argsCodec = nullptr;  // snapshots would allocate through the library's codecs
  host.Bind(1666, plain);
  MultiSchemaQuery q;
  // Both outputs are null, so the run without a failure has nothing to release and the lambda can
  // be repeated freely. The query is captured by reference and is only read by the calls.
  auto call = [&](Caller &c) {
    return ZQIGetListEntryWithMultiSchemaFields(&c.context, &q.from, &q.fields, &q.where, &q.sort,
                                                0, 0, 0, &q.groupBy, &q.having, nullptr, nullptr,
                                                &c.status);
  };
  {
    Caller warm;
    // Run once outside the counted calls, so that memory made for the thread on first use is not
    // taken for a copy of the query.
    call(warm);
  }
  const int points = zq::test::ForEachAllocationFailure([&] {
    host.ClearCalls();
    Caller c;
    const uint32_t r = call(c);
    if (!zq::test::InjectedFailure()) {
      EXPECT_EQ(r, 0u);
      return;
    }
    EXPECT_TRUE(host.CallsOf(1666).empty());
    EXPECT_TRUE(host.CallsOf(1526).empty());
    EXPECT_EQ(r, 2u);
    // Here each failed copy is reported in the status list as 300 under the operation's name, with
    // a result of 2. The operations that take only ids, values and fields return a bare 300 and
    // leave the list empty.
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 300, "ZQIGetListEntryWithMultiSchemaFields"}}));
  });
  // items, join, fields, where's two children, sort, group-by: at least one failure each
  EXPECT_GE(points, 7);
}

}  // namespace
