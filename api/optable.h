// The one table of the host-calling operations: one row per operation, what the frame does for
// it and how the program spells its failures. Internal.
#ifndef ZQ_API_OPTABLE_H
#define ZQ_API_OPTABLE_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zq::api {

// Departures from the frame: a row without flags resets the caller's status list, fills the
// call context, brackets the procedure with the begin and end notifications, calls it with
// (arguments, result, null), adds 9905 without merging when it fails and copies both echo words
// when it succeeds.
enum Flag : uint16_t {
  kAdd = 1 << 0,             // adds to the caller's status list instead of resetting it
  kMerge = 1 << 1,           // merges the reply's status list before reporting a failure
  kNoContext = 1 << 2,       // sends no call context (and so copies no echo)
  kBare = 1 << 3,            // no begin and end notifications
  kNoEcho = 1 << 4,          // the reply's echo is not copied back
  kEchoFirst = 1 << 5,       // only the first echo word is copied back
  kTwoArgs = 1 << 6,         // the host entry takes (arguments, result)
  kNoThreadContext = 1 << 7, // the thread's RPC context is not ensured
  // A failed host call merges the reply and copies the echo, then reports the failure (a
  // failure is never returned as success).
  kMergeEchoFailure = 1 << 8,
  kInternal = 1 << 9,        // not exported
};

enum class Op : uint8_t {
  // entries
  GetEntry, SetEntry, CreateEntry, DeleteEntry, MergeEntry, GetListEntry, GetMultipleEntries,
  GetListSQL, ServiceEntry, GetEntryBLOB, GetListEntryWithFields,
  GetListEntryWithMultiSchemaFields,
  // export and import
  Export, ExportToFile, Import,
  // server services
  GetServerInfo, ExecuteProcess, GetListExtSchemaCandidates, GetMultipleExtFieldCandidates,
  GetServerProps, WriteTraceLog, CheckStringForKeyword, ConvertKeyWordToValue, ZqFlushSQL,
  // transactions and qualifier loading
  BulkTranBegin, BulkTranRollback, BulkTranCommit, BeginClientManagedTransaction,
  EndClientManagedTransaction, ZQLoadQualifierStruct,
  // workflow-internal calls
  WfCreateEntry, WfSetCurrEntry, WfSetEntry, WfGetEntry, WfDeleteEntry,
  WfGetListEntryWithFields, WfSetFilterPhasing, WfFilterAPI,
  // deferred and timed calls
  QueueInternalCall, AddTimedCall, RemovedTimedCall,
  // schemas
  GetSchema, WfGetSchema, SetSchema, CreateSchema, DeleteSchema, GetListSchema,
  WfGetListSchema, GetMultipleSchemas,
  // fields
  GetField, WfGetField, SetField, CreateField, DeleteField, GetListField, WfGetListField,
  GetListFieldName, GetMultipleFields, DeleteMultipleFields, CreateMultipleFields,
  SetMultipleFields, CreateOverlay, CreateOverlayFromObject,
  // users, groups, roles, application states
  GetListGroup, GetListUser, GetListRole, VerifyUser, GetListApplicationState,
  GetApplicationState, SetApplicationState, GetApplicationMessages,
  // definition families
  GetFilter, SetFilter, CreateFilter, DeleteFilter, GetListFilter, GetMultipleFilters,
  GetContainer, SetContainer, CreateContainer, DeleteContainer, GetListContainer,
  GetMultipleContainers,
  GetVUI, SetVUI, CreateVUI, DeleteVUI, GetListVUI, GetMultipleVUIs,
  GetActiveLink, SetActiveLink, CreateActiveLink, DeleteActiveLink, GetListActiveLink,
  GetMultipleActiveLinks,
  GetEscalation, SetEscalation, CreateEscalation, DeleteEscalation, GetListEscalation,
  GetMultipleEscalations,
  GetCharMenu, SetCharMenu, CreateCharMenu, DeleteCharMenu, GetListCharMenu,
  GetMultipleCharMenus,
  Count
};

struct Row {
  Op id;
  const char *name;     // the exported function
  uint16_t slot;        // host entry of the procedure
  uint16_t op;          // announced to the begin notification; 0 when the call has none
  uint16_t permission;  // operation number of the cache-change permission; 0 when not asked
  uint16_t flags;
  const char *detail;   // detail of 9905 when the host call fails
  const char *refusal = nullptr;  // the name a refusal reports, when it is not the detail
  const char *also[2] = {};       // further failure details of the operation

  // A null status list ends every call with this value before anything is done: the adding
  // operations test it too, since they would add to it.
  static constexpr uint32_t kNullStatus = 4;

  constexpr bool Has(Flag f) const { return (flags & f) != 0; }
  constexpr bool Resets() const { return !Has(kAdd); }
  constexpr bool FillsContext() const { return !Has(kNoContext); }
  constexpr bool Notifies() const { return !Has(kBare); }
  constexpr bool TwoArguments() const { return Has(kTwoArgs); }
  constexpr bool EnsuresThreadContext() const { return !Has(kNoThreadContext); }
  constexpr bool MergesOnFailure() const { return Has(kMerge); }
  constexpr unsigned EchoWords() const {
    return Has(kNoContext) || Has(kNoEcho) ? 0 : Has(kEchoFirst) ? 1 : 2;
  }
  constexpr const char *RefusalName() const { return refusal != nullptr ? refusal : detail; }
  constexpr bool Exported() const { return !Has(kInternal); }
};

inline constexpr uint16_t kWf = kAdd | kMerge | kNoContext | kBare;  // workflow-internal calls
inline constexpr uint16_t kWfRead = kNoContext | kBare;             // workflow reads of schemas
inline constexpr uint16_t kService = kBare | kTwoArgs;               // services without a number

// clang-format off
inline constexpr Row kRows[] = {
  // Entries.                                          slot    op perm  flags
  {Op::GetEntry,           "ZQIGetEntry",              1528,    1,   0, kAdd | kMerge, "ZQIGetEntry"},
  {Op::SetEntry,           "ZQISetEntry",              1531,    2,   0, 0, "ZQISetEntry"},
  {Op::CreateEntry,        "ZQICreateEntry",           1532,    3,   0, 0, "ZQICreateEntry"},
  {Op::DeleteEntry,        "ZQIDeleteEntry",           1533,    4,   0, 0, "ZQIDeleteEntry"},
  {Op::MergeEntry,         "ZQIMergeEntry",            1534,   37,   0, 0, "ZQIMergeEntry"},
  {Op::GetListEntry,       "ZQIGetListEntry",          1535,    5,   0, 0, "ZQIGetListEntry"},
  {Op::GetMultipleEntries, "ZQIGetMultipleEntries",    1530,   67,   0, 0, "ZQIGetMultipleEntries"},
  {Op::GetListSQL,         "ZQIGetListSQL",            1586,   59,   0, 0, "ZQIGetListSQL"},
  // Announces the number of the entry list: it has none of its own.
  {Op::ServiceEntry,       "ZQIServiceEntry",          1537,    5,   0, kMerge, "ZQIServiceEntry"},
  {Op::GetEntryBLOB,       "ZQIGetEntryBLOB",          1529,   80,   0, kMerge, "ZQIGetEntryBLOB",
   nullptr, {"ZQIGetEntryBLOB -- output buffer NULL", "ZQIGetEntryBlob"}},
  {Op::GetListEntryWithFields, "ZQIGetListEntryWithFields", 1603, 73, 0, 0,
   "ZQIGetListEntryEithFields"},
  {Op::GetListEntryWithMultiSchemaFields, "ZQIGetListEntryWithMultiSchemaFields", 1666, 171, 0,
   kMerge, "ZQIGetListEntryWithMultiSchemaFields"},
  // Export and import.
  {Op::Export,             "ZQIExport",                1574,   34,   0, 0, "ZQIExport"},
  {Op::ExportToFile,       "ZQIExportToFile",          1574,   34,   0, 0, "ZQIExportToFile"},
  {Op::Import,             "ZQIImport",                1575,   35,  35, 0, "ZQIImport"},
  // Server services.
  {Op::GetServerInfo,      "ZQIGetServerInfo",         1577,   36,   0, 0, "ZQIGetServerInfo"},
  {Op::ExecuteProcess,     "ZQIExecuteProcess",        1587,   61,   0, 0, "ZQIExecuteProcess"},
  {Op::GetListExtSchemaCandidates, "ZQIGetListExtSchemaCandidates", 1630, 106, 0, kMerge,
   "ZQIGetListExtSchemaCandidates"},
  {Op::GetMultipleExtFieldCandidates, "ZQIGetMultipleExtFieldCandidates", 1631, 107, 0, kMerge,
   "ZQIGetMultipleExtFieldCandidates"},
  {Op::GetServerProps,     "ZQIGetServerProps",        1681,    0,   0, kBare | kMerge | kNoEcho,
   "ZQIGetServerProps"},
  {Op::WriteTraceLog,      "ZQIWriteTraceLog",         1694,    0,   0, kAdd | kMerge | kService,
   "ZQIWriteTraceLog"},
  {Op::CheckStringForKeyword, "ZQICheckStringForKeyword", 1692, 0,  0, kWf,
   "ZQICheckStringForKeyword"},
  {Op::ConvertKeyWordToValue, "ZQIConvertKeyWordToValue", 1691, 0,  0, kWf | kInternal,
   "ZQIConvertKeyWordToValue"},
  {Op::ZqFlushSQL,         "ZQIZqFlushSQL",            1693,    0,   0, kWf | kInternal, "ZQIZqFlushSQL"},
  // Transactions and qualifier loading.
  {Op::BulkTranBegin,      "ZQIBulkTranBegin",         1682,    0,   0, kAdd | kMerge | kService,
   "ZQIBulkTranBegin"},
  {Op::BulkTranRollback,   "ZQIBulkTranRollback",      1683,    0,   0, kAdd | kMerge | kService,
   "ZQIBulkTranRollback"},
  {Op::BulkTranCommit,     "ZQIBulkTranCommit",        1684,    0,   0, kAdd | kMerge | kService,
   "ZQIBulkTranCommit"},
  {Op::BeginClientManagedTransaction, "ZQIBeginClientManagedTransaction", 1706, 0, 0, kAdd | kBare,
   "ZQIBeginTransaction"},
  {Op::EndClientManagedTransaction, "ZQIEndClientManagedTransaction", 1707, 0, 0,
   kAdd | kMerge | kBare, "ZQIEndTransaction"},
  // Its result carries no echo.
  {Op::ZQLoadQualifierStruct, "ZQIZQLoadQualifierStruct", 1685, 0,  0,
   kAdd | kMerge | kBare | kNoEcho, "ZQIZQLoadQualifierStruct"},
  // Workflow-internal calls.
  {Op::WfCreateEntry,      "ZQIWfCreateEntry",         1689,    0,   0, kWf, "ZQIWfCreateEntry"},
  {Op::WfSetCurrEntry,     "ZQIWfSetCurrEntry",        1687,    0,   0, kWf, "ZQIWfSetCurrEntry"},
  {Op::WfSetEntry,         "ZQIWfSetEntry",            1688,    0,   0, kWf, "ZQIWfSetEntry"},
  {Op::WfGetEntry,         "ZQIWfGetEntry",            1695,    0,   0, kWf, "ZQIWfGetEntry"},
  {Op::WfDeleteEntry,      "ZQIWfDeleteEntry",         1696,    0,   0, kWf, "ZQIWfDeleteEntry"},
  {Op::WfGetListEntryWithFields, "ZQIWfGetListEntryWithFields", 1690, 0, 0, kWf,
   "ZQIWfGetListEntryWithFields"},
  {Op::WfSetFilterPhasing, "ZQIWfSetFilterPhasing",    1704,    0,   0, kWf, "ZQIWfSetFilterPhasing"},
  {Op::WfFilterAPI,        "ZQIWfFilterAPI",           1705,    0,   0, kWf, "ZQIWfFilterAPI"},
  // Deferred and timed calls.
  {Op::QueueInternalCall,  "ZQIQueueInternalCall",     1697,    0,   0, kMerge | kService | kNoEcho,
   "ZQIQueueInternalCall"},
  {Op::AddTimedCall,       "ZQIAddTimedCall",          1698,    0,   0, kMerge | kService,
   "ZQIAddTimedCall"},
  {Op::RemovedTimedCall,   "ZQIRemovedTimedCall",      1699,    0,   0, kMerge | kService,
   "ZQIRemoveTimedCall"},
  // Schemas.
  {Op::GetSchema,          "ZQIGetSchema",             1538,    7,   0, 0, "ZQIGetSchema"},
  {Op::WfGetSchema,        "ZQIWfGetSchema",           1701,    0,   0, kWfRead, "ZQIWfGetSchema"},
  {Op::SetSchema,          "ZQISetSchema",             1539,    8,   8, 0, "ZQISetSchema"},
  {Op::CreateSchema,       "ZQICreateSchema",          1540,    9,   9, 0, "ZQICreateSchema"},
  {Op::DeleteSchema,       "ZQIDeleteSchema",          1541,   10,  10, 0, "ZQIDeleteSchema"},
  {Op::GetListSchema,      "ZQIGetListSchema",         1542,   11,   0, 0, "ZQIGetListSchema"},
  {Op::WfGetListSchema,    "ZQIWfGetListSchema",       1703,    0,   0, kWfRead, "ZQIWfGetListSchema"},
  {Op::GetMultipleSchemas, "ZQIGetMultipleSchemas",    1626,   86,   0, 0, "ZQIGetMulitpleSchemas"},
  // Fields.
  {Op::GetField,           "ZQIGetField",              1543,   12,   0, 0, "ZQIGetField"},
  {Op::WfGetField,         "ZQIWfGetField",            1700,    0,   0, kWfRead, "ZQIWfGetField"},
  {Op::SetField,           "ZQISetField",              1544,   13,  13, 0, "ZQISetField"},
  {Op::CreateField,        "ZQICreateField",           1545,   14,  14, 0, "ZQICreateField"},
  {Op::DeleteField,        "ZQIDeleteField",           1546,   43,  43, 0, "ZQIDeleteField"},
  {Op::GetListField,       "ZQIGetListField",          1547,   15,   0, 0, "ZQIGetListField"},
  {Op::WfGetListField,     "ZQIWfGetListField",        1702,    0,   0, kWfRead, "ZQIWfGetListField"},
  {Op::GetListFieldName,   "ZQIGetListFieldName",      1548,   60,   0, 0, "ZQIGetListFieldName"},
  {Op::GetMultipleFields,  "ZQIGetMultipleFields",     1549,   79,   0, 0, "ZQIGetMultipleFields"},
  {Op::DeleteMultipleFields, "ZQIDeleteMultipleFields", 1585,  56,  56, 0, "ZQIDeleteMultipleFields"},
  {Op::CreateMultipleFields, "ZQICreateMultipleFields", 1658, 151, 151, kNoThreadContext,
   "ZQICreateMultipleFields"},
  {Op::SetMultipleFields,  "ZQISetMultipleFields",     1659,  152, 152, kAdd | kNoThreadContext,
   "ZQISetMultipleFields"},
  {Op::CreateOverlay,      "ZQICreateOverlay",         1728,  197, 197, kNoThreadContext | kEchoFirst,
   "ZQICreateOverlay", "ZQCreateOverlay"},
  {Op::CreateOverlayFromObject, "ZQICreateOverlayFromObject", 1729, 198, 198,
   kNoThreadContext | kEchoFirst, "ZQICreateOverlayFromObject", "ZQCreateOverlayFromObject"},
  // Users, groups, roles and application states.
  {Op::GetListGroup,       "ZQIGetListGroup",          1571,   33,   0, 0, "ZQIGetListGroup"},
  {Op::GetListUser,        "ZQIGetListUser",           1572,   46,   0, 0, "ZQIGetListUser"},
  {Op::GetListRole,        "ZQIGetListRole",           1650,  126,   0, 0, "ZQIGetListRole"},
  {Op::VerifyUser,         "ZQIVerifyUser",            1573,   32,   0, 0, "ZQIVerifyUser"},
  {Op::GetListApplicationState, "ZQIGetListApplicationState", 1651, 127, 0, 0,
   "ZQIGetListApplicationState"},
  {Op::GetApplicationState, "ZQIGetApplicationState",  1652,  128,   0, 0, "ZQIGetApplicationState"},
  {Op::SetApplicationState, "ZQISetApplicationState",  1653,  129, 129, kMergeEchoFailure,
   "ZQISetApplicationState"},
  {Op::GetApplicationMessages, "ZQIGetApplicationMessages", 1654, 132, 0, 0,
   "ZQIGetApplicationMessages"},
  // Filters.
  {Op::GetFilter,          "ZQIGetFilter",             1555,   21,   0, 0, "ZQIGetFilter"},
  {Op::SetFilter,          "ZQISetFilter",             1556,   22,  22, 0, "ZQISetFilter"},
  {Op::CreateFilter,       "ZQICreateFilter",          1557,   23,  23, 0, "ZQICreateFilter"},
  {Op::DeleteFilter,       "ZQIDeleteFilter",          1558,   24,  24, 0, "ZQIDeleteFilter"},
  {Op::GetListFilter,      "ZQIGetListFilter",         1559,   25,   0, 0, "ZQIGetListFilter"},
  {Op::GetMultipleFilters, "ZQIGetMultipleFilters",    1629,   83,   0, 0, "ZQIGetMultipleFilters"},
  // Containers.
  {Op::GetContainer,       "ZQIGetContainer",          1605,   74,   0, 0, "ZQIGetContainer"},
  {Op::SetContainer,       "ZQISetContainer",          1606,   75,  75, 0, "ZQISetContainer"},
  {Op::CreateContainer,    "ZQICreateContainer",       1607,   76,  76, 0, "ZQICreateContainer"},
  {Op::DeleteContainer,    "ZQIDeleteContainer",       1608,   77,  77, 0, "ZQIDeleteContainer"},
  {Op::GetListContainer,   "ZQIGetListContainer",      1609,   78,   0, 0, "ZQIGetListContainer"},
  {Op::GetMultipleContainers, "ZQIGetMultipleContainers", 1627, 85,  0, 0,
   "ZQIGetMultipleContainers"},
  // Views.
  {Op::GetVUI,             "ZQIGetVUI",                1593,   62,   0, 0, "ZQIGetVUI"},
  {Op::SetVUI,             "ZQISetVUI",                1594,   63,  63, 0, "ZQISetVUI"},
  {Op::CreateVUI,          "ZQICreateVUI",             1595,   64,  64, 0, "ZQICreateVUI"},
  {Op::DeleteVUI,          "ZQIDeleteVUI",             1596,   65,  65, 0, "ZQIDeleteVUI"},
  {Op::GetListVUI,         "ZQIGetListVUI",            1597,   66,   0, 0, "ZQIGetListVUI"},
  {Op::GetMultipleVUIs,    "ZQIGetMultipleVUIs",       1624,   88,   0, 0, "ZQIGetMultipleVUIs"},
  // Active links.
  {Op::GetActiveLink,      "ZQIGetActiveLink",         1565,   38,   0, 0, "ZQIGetActiveLink"},
  {Op::SetActiveLink,      "ZQISetActiveLink",         1566,   39,  39, 0, "ZQISetActiveLink"},
  {Op::CreateActiveLink,   "ZQICreateActiveLink",      1568,   40,  40, 0, "ZQICreateActiveLink"},
  {Op::DeleteActiveLink,   "ZQIDeleteActiveLink",      1569,   41,  41, 0, "ZQIDeleteActivelink"},
  {Op::GetListActiveLink,  "ZQIGetListActiveLink",     1570,   42,   0, 0, "ZQIGetListActiveLink"},
  {Op::GetMultipleActiveLinks, "ZQIGetMultipleActiveLinks", 1567, 82, 0, 0,
   "ZQIGetMultipleActivelinks"},
  // Escalations.
  {Op::GetEscalation,      "ZQIGetEscalation",         1560,   48,   0, 0, "ZQIGetEscalation"},
  {Op::SetEscalation,      "ZQISetEscalation",         1561,   49,  49, 0, "ZQISetEscalation"},
  {Op::CreateEscalation,   "ZQICreateEscalation",      1562,   50,  50, 0, "ZQICreateEscalation"},
  {Op::DeleteEscalation,   "ZQIDeleteEscalation",      1563,   51,  51, 0, "ZQIDeleteEscalation"},
  {Op::GetListEscalation,  "ZQIGetListEscalation",     1564,   52,   0, 0, "ZQIGetListEscalation"},
  {Op::GetMultipleEscalations, "ZQIGetMultipleEscalations", 1628, 84, 0, 0,
   "ZQIGetMultipleEscalations"},
  // Character menus.
  {Op::GetCharMenu,        "ZQIGetCharMenu",           1550,   16,   0, 0, "ZQIGetCharMenu"},
  {Op::SetCharMenu,        "ZQISetCharMenu",           1551,   17,  17, 0, "ZQISetCharMenu"},
  {Op::CreateCharMenu,     "ZQICreateCharMenu",        1552,   18,  18, 0, "ZQICreateCharMenu"},
  {Op::DeleteCharMenu,     "ZQIDeleteCharMenu",        1553,   19,  19, 0, "ZQIDeleteCharMenu"},
  {Op::GetListCharMenu,    "ZQIGetListCharMenu",       1554,   20,   0, 0, "ZQIGetListCharMenu"},
  {Op::GetMultipleCharMenus, "ZQIGetMultipleCharMenus", 1625,  87,   0, 0, "ZQIGetMultipleCharMenus"},
};
// clang-format on

inline constexpr size_t kRowCount = static_cast<size_t>(Op::Count);
static_assert(std::size(kRows) == kRowCount, "one row per operation");

consteval bool RowsInOrder() {
  for (size_t i = 0; i < kRowCount; ++i) {
    if (static_cast<size_t>(kRows[i].id) != i) return false;
  }
  return true;
}
static_assert(RowsInOrder(), "rows are in the order of Op");

// Every numbered operation is bracketed, and only those.
consteval bool NotificationsFollowNumbers() {
  for (const Row &r : kRows) {
    if ((r.op != 0) != r.Notifies()) return false;
  }
  return true;
}
static_assert(NotificationsFollowNumbers(), "a bracketed call announces its number");

constexpr const Row &RowOf(Op id) {
  return kRows[static_cast<size_t>(id)];
}

}  // namespace zq::api

#endif
