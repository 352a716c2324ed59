// A host server in miniature: loads libzqapi.so with dlopen as a server loads it, hands it the
// test host's function table and makes a few calls, printing every call that crossed from the
// library into the host.
//
//   zq_demo_host [path of libzqapi.so]
#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/zqi.h"
#include "charset/zipbuf.h"
#include "testhost/entryhost.h"
#include "testhost/servicehost.h"
#include "testhost/schemahost.h"
#include "testhost/filterhost.h"
#include "testhost/fieldhost.h"
#include "testhost/exporthost.h"
#include "testhost/testhost.h"

namespace {

using zq::testhost::Call;
using zq::testhost::Host;
using zq::testhost::Kind;

void *gLibrary = nullptr;
int gSurprises = 0;

// Notes an answer that is not the one the interface promises.
void Expect(bool holds, const char *what) {
  if (holds) return;
  std::printf("    UNEXPECTED: %s\n", what);
  ++gSurprises;
}

// The library's function of that name, with the type its header declares.
template <class F>
F *Symbol(const char *name) {
  void *address = dlsym(gLibrary, name);
  if (address == nullptr) {
    std::fprintf(stderr, "libzqapi.so has no %s\n", name);
    std::exit(1);
  }
  return reinterpret_cast<F *>(address);
}
#define ZQ_LOAD(name) Symbol<decltype(name)>(#name)

const char *SlotName(uint16_t slot) {
  switch (slot) {
    case 1526: return "begin of call";
    case 1527: return "end of call";
    case 1528: return "get entry";
    case 1529: return "get large value";
    case 1531: return "set entry";
    case 1532: return "create entry";
    case 1533: return "delete entry";
    case 1538: return "get schema";
    case 1539: return "set schema";
    case 1540: return "create schema";
    case 1541: return "delete schema";
    case 1542: return "list schemas";
    case 1555: return "get filter";
    case 1556: return "set filter";
    case 1557: return "create filter";
    case 1577: return "server information";
    case 1688: return "workflow set entry";
    case 1689: return "workflow create entry";
    case 1694: return "trace log";
    case 1695: return "workflow get entry";
    case 1680: return "interface version";
    case 1686: return "cache-change permission";
    case 1708: return "XDR opaque";
    case 1709: return "XDR string";
    case 1710: return "XDR guard end";
    case 1711: return "XDR guard start";
    case 1712: return "XDR counted bytes";
    default: return "procedure";
  }
}

// What the host saw since the last look.
void ShowCalls(Host &host) {
  for (const Call &c : host.Calls()) {
    std::printf("    host entry %4u  %-24s", c.slot, SlotName(c.slot));
    switch (c.kind) {
      case Kind::Begin: std::printf("(%u, operation %u)", c.first, c.second); break;
      case Kind::End: std::printf("(%u)", c.first); break;
      case Kind::Version:
        std::printf("{%llu, %llu, %llu}", static_cast<unsigned long long>(c.version.first),
                    static_cast<unsigned long long>(c.version.second),
                    static_cast<unsigned long long>(c.version.version));
        break;
      case Kind::Permission: std::printf("(operation %u)", c.first); break;
      case Kind::Xdr: std::printf("(stream, object, %u)", c.first); break;
      case Kind::Procedure:
        std::printf("(arguments, result, %s)", c.thirdNull ? "null" : "set");
        break;
      case Kind::Service: std::printf("(arguments, result)"); break;
    }
    std::printf("\n");
  }
  host.ClearCalls();
}

void ShowStatus(const ZQStatusList &status) {
  if (status.count == 0) std::printf("    status list: empty\n");
  for (uint32_t i = 0; i < status.count; ++i) {
    const ZQStatusEntry &e = status.entries[i];
    std::printf("    status: severity %u, message %u, detail \"%s\"\n", e.severity, e.messageNumber,
                e.detailText != nullptr ? e.detailText : "");
  }
}

// The library's field-value codec, reached through a wrapper of the host's codec type.
decltype(xdr_ZQFieldValueList) *gFieldValueCodec = nullptr;
bool_t FieldValueListCodec(XDR *stream, void *list) {
  return gFieldValueCodec(stream, static_cast<ZQFieldValueList *>(list));
}
// The create record of a schema, which the host keeps as its definition.
decltype(xdr_ZQCreateFieldArgs_G5c) *gCreateFieldCodec = nullptr;
bool_t CreateFieldCodec(XDR *stream, void *record) {
  return gCreateFieldCodec(stream, static_cast<ZQCreateFieldArgs_G5c *>(record));
}
decltype(xdr_ZQCreateSchemaArgs_G5c) *gCreateSchemaCodec = nullptr;
bool_t CreateSchemaCodec(XDR *stream, void *record) {
  return gCreateSchemaCodec(stream, static_cast<ZQCreateSchemaArgs_G5c *>(record));
}

// The create record of a filter, likewise.
decltype(xdr_ZQCreateFilterArgs_G5d) *gCreateFilterCodec = nullptr;
bool_t CreateFilterCodec(XDR *stream, void *record) {
  return gCreateFilterCodec(stream, static_cast<ZQCreateFilterArgs_G5d *>(record));
}

std::string IdText(const ZQEntryIdList &id) {
  std::string text;
  for (uint32_t i = 0; i < id.count; ++i) {
    if (i != 0) text += "|";
    text.append(id.items[i], strnlen(id.items[i], sizeof(ZQEntryId)));
  }
  return "\"" + text + "\"";
}

std::string ValuesText(const ZQFieldValueList &values) {
  std::string text = "{";
  for (uint32_t i = 0; i < values.count; ++i) {
    const ZQFieldValue &v = values.items[i];
    if (i != 0) text += ", ";
    text += std::to_string(v.fieldId) + ": ";
    if (v.value.kind == 4 && v.value.u.text != nullptr) {
      text += std::string("\"") + v.value.u.text + "\"";
    } else if (v.value.kind == 2) {
      text += std::to_string(v.value.u.integer);
    } else {
      text += "kind " + std::to_string(v.value.kind);
    }
  }
  return text + "}";
}

// A line for the host's trace log, then workflow's own create, change and read of an entry in
// the host's store.
void RunTraceAndWorkflow(Host &host) {
  auto *writeTrace = ZQ_LOAD(ZQIWriteTraceLog);
  auto *wfCreate = ZQ_LOAD(ZQIWfCreateEntry);
  auto *wfSet = ZQ_LOAD(ZQIWfSetEntry);
  auto *wfGet = ZQ_LOAD(ZQIWfGetEntry);
  auto *freeValues = ZQ_LOAD(FreeFieldValueList);
  zq::testhost::ServeServices(host);
  zq::testhost::Binding trace = host.BindingOf(1694);
  trace.handler = [](const Call &, void *args, void *) {
    const auto &a = *static_cast<const ZQWriteTraceLogArgs *>(args);
    std::printf("    host receives trace line \"%s\" (values %d, %d)\n",
                a.line != nullptr ? a.line : "", a.first, a.second);
    return 1u;
  };
  host.Bind(1694, std::move(trace));
  ZQCallContext context{};
  ZQStatusList status{};
  char schema[] = "Sales";
  uint32_t result =
      writeTrace(&context, 3, 7, 0, nullptr, 0, &status, "%s has %d open entries", schema, 2);
  std::printf("    ZQIWriteTraceLog -> %u\n", result);
  Expect(result == 0 && host.CallsOf(1694).size() == 1, "the trace line reached the host");
  ShowCalls(host);

  char customer[] = "Grace";
  ZQFieldValue created[2] = {};
  created[0].fieldId = 8;
  created[0].value.kind = 4;  // a character text
  created[0].value.u.text = customer;
  created[1].fieldId = 7;
  created[1].value.kind = 2;  // an integer
  created[1].value.u.integer = 100;
  ZQFieldValueList createdValues{2, created};
  char id[16] = "";
  result = wfCreate(schema, &createdValues, id, 0, &status);
  std::printf("    ZQIWfCreateEntry -> %u, new entry \"%s\"\n", result, id);
  Expect(result == 0 && std::strlen(id) == 15, "workflow created an entry");
  ShowCalls(host);
  ZQEntryIdList entry{1, reinterpret_cast<ZQEntryId *>(id)};
  ZQFieldValue changed[1] = {};
  changed[0].fieldId = 7;
  changed[0].value.kind = 2;
  changed[0].value.u.integer = 400;
  ZQFieldValueList changedValues{1, changed};
  result = wfSet(schema, &entry, &changedValues, 0, &status);
  std::printf("    ZQIWfSetEntry -> %u\n", result);
  Expect(result == 0 && status.count == 0, "workflow changed the entry");
  ShowCalls(host);
  ZQFieldValueList read{};
  result = wfGet(schema, &entry, nullptr, &read, &status);
  std::printf("    ZQIWfGetEntry -> %u, values %s\n", result, ValuesText(read).c_str());
  Expect(result == 0 && read.count == 2 && read.items[1].value.u.integer == 400,
         "workflow read the changed value back");
  freeValues(&read, 0);
  ShowCalls(host);
}

// Prints the argument record each entry procedure receives, then lets the store answer.
void ShowEntryArguments(Host &host) {
  for (uint16_t slot : {1528, 1531, 1532, 1533}) {
    zq::testhost::Binding b = host.BindingOf(slot);
    b.handler = [slot, serve = b.handler](const Call &call, void *args, void *result) {
      switch (slot) {
        case 1532: {
          const auto &a = *static_cast<const ZQCreateEntryArgs *>(args);
          std::printf("    host receives schema \"%s\", values %s\n", a.schema,
                      ValuesText(a.values).c_str());
          break;
        }
        case 1531: {
          const auto &a = *static_cast<const ZQSetEntryArgs *>(args);
          std::printf("    host receives schema \"%s\", entry %s, values %s, timestamp %d, "
                      "option %u\n",
                      a.schema, IdText(a.entryId).c_str(), ValuesText(a.values).c_str(),
                      a.timestamp, a.option);
          break;
        }
        case 1528: {
          const auto &a = *static_cast<const ZQGetEntryArgs *>(args);
          std::printf("    host receives schema \"%s\", entry %s, %u field ids, values wanted %u\n",
                      a.schema, IdText(a.entryId).c_str(), a.fieldIds.count, a.valuesWanted);
          break;
        }
        default: {
          const auto &a = *static_cast<const ZQDeleteEntryArgs *>(args);
          std::printf("    host receives schema \"%s\", entry %s, option %u\n", a.schema,
                      IdText(a.entryId).c_str(), a.option);
          break;
        }
      }
      return serve(call, args, result);
    };
    host.Bind(slot, std::move(b));
  }
}

}  // namespace

int main(int argc, char **argv) {
  const char *path = argc > 1 ? argv[1] : "libzqapi.so";
  gLibrary = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (gLibrary == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
    return 1;
  }
  auto *initialize = ZQ_LOAD(ZQIInitialization);
  auto *serverCharset = ZQ_LOAD(ZQIGetServerCharSet);
  auto *xdrString = ZQ_LOAD(ZQI_svr_xdr_string);
  auto *toHost = ZQ_LOAD(NameListToHost);
  auto *fromHost = ZQ_LOAD(NameListFromHost);
  auto *freeStatus = ZQ_LOAD(FreeStatusList);
  auto *freeNames = ZQ_LOAD(FreeNameList);
  auto *createEntry = ZQ_LOAD(ZQICreateEntry);
  auto *setEntry = ZQ_LOAD(ZQISetEntry);
  auto *getEntry = ZQ_LOAD(ZQIGetEntry);
  auto *deleteEntry = ZQ_LOAD(ZQIDeleteEntry);
  auto *freeValues = ZQ_LOAD(FreeFieldValueList);
  gFieldValueCodec = ZQ_LOAD(xdr_ZQFieldValueList);
  auto *getBlob = ZQ_LOAD(ZQIGetEntryBLOB);
  auto *zip = ZQ_LOAD(ZipBufferToBuffer);
  auto *createSchema = ZQ_LOAD(ZQICreateSchema);
  auto *setSchema = ZQ_LOAD(ZQISetSchema);
  auto *getSchema = ZQ_LOAD(ZQIGetSchema);
  auto *freeSort = ZQ_LOAD(FreeSortList);
  gCreateSchemaCodec = ZQ_LOAD(xdr_ZQCreateSchemaArgs_G5c);
  auto *createFilter = ZQ_LOAD(ZQICreateFilter);
  auto *setFilter = ZQ_LOAD(ZQISetFilter);
  auto *getFilter = ZQ_LOAD(ZQIGetFilter);
  auto *freeActions = ZQ_LOAD(FreeFilterActionList);
  auto *freeSchemaRef = ZQ_LOAD(FreeWorkflowSchemaRef);
  gCreateFilterCodec = ZQ_LOAD(xdr_ZQCreateFilterArgs_G5d);
  auto *importText = ZQ_LOAD(ZQIImport);
  auto *exportText = ZQ_LOAD(ZQIExport);
  auto *exportToFile = ZQ_LOAD(ZQIExportToFile);
  std::printf("loaded %s\n", path);

  Host &host = Host::Instance();
  host.Reset();
  host.SetCharset(zq::testhost::CharsetAnswer::Text, "UTF-8");

  ZQStatusList status{};
  std::printf("\n1. A table of version 19 is refused (and still installed):\n");
  host.SetVersion(19);
  uint32_t result = initialize(&host.Table(), &status);
  std::printf("    ZQIInitialization -> %u\n", result);
  ShowStatus(status);
  Expect(result == 2 && status.count == 1 && status.entries[0].messageNumber == 9756,
         "version 19 refused with message 9756");
  freeStatus(&status, 0);
  ShowCalls(host);

  std::printf("\n2. A table of version 20 is accepted:\n");
  host.SetVersion(20);
  result = initialize(&host.Table(), &status);
  std::printf("    ZQIInitialization -> %u\n", result);
  ShowStatus(status);
  Expect(result == 0 && status.count == 0, "version 20 accepted");
  ShowCalls(host);

  std::printf("\n3. The server's charset, asked for once (server-information item 55):\n");
  for (int i = 0; i < 2; ++i) {
    char name[13] = "";
    result = serverCharset(nullptr, name, &status);
    std::printf("    ZQIGetServerCharSet -> %u, \"%s\"\n", result, name);
    Expect(result == 0 && std::strcmp(name, "UTF-8") == 0, "the server's charset is UTF-8");
    Expect(host.CallsOf(1577).size() == (i == 0 ? 1u : 0u), "the charset asked for once");
    ShowCalls(host);
  }

  std::printf("\n4. An XDR routine of the host, reached through the library:\n");
  char *text = nullptr;
  const bool_t passed = xdrString(nullptr, &text, 255);
  std::printf("    ZQI_svr_xdr_string -> %d\n", passed);
  Expect(passed == TRUE && host.CallsOf(1709).size() == 1, "the host's XDR string routine ran");
  ShowCalls(host);

  std::printf("\n5. A name list to the host's counted form and back:\n");
  ZQNameList names{2, static_cast<ZQName *>(std::calloc(2, sizeof(ZQName)))};
  std::strcpy(names.items[0], "Sales");
  std::strcpy(names.items[1], "Purchase Orders");
  int converted = toHost(&names);
  std::printf("    NameListToHost -> %d:", converted);
  Expect(converted == 0, "the names reach the host's form");
  const auto *counted = reinterpret_cast<const ZQCountedStringList *>(&names);
  for (uint32_t i = 0; i < counted->count; ++i) {
    std::printf(" {%u, \"%s\"}", counted->items[i].length, counted->items[i].bytes);
  }
  converted = fromHost(&names);
  std::printf("\n    NameListFromHost -> %d:", converted);
  for (uint32_t i = 0; i < names.count; ++i) std::printf(" \"%s\"", names.items[i]);
  std::printf("\n");
  Expect(converted == 0 && names.count == 2 && std::strcmp(names.items[1], "Purchase Orders") == 0,
         "the names come back unchanged");
  freeNames(&names, 0);

  std::printf("\n6. An entry created, changed, read and deleted (the host keeps it):\n");
  host.SetCodecResolver([](const char *name) -> zq::testhost::Codec {
    if (std::strcmp(name, "ZQFieldValueList") == 0) return &FieldValueListCodec;
    if (std::strcmp(name, "ZQCreateSchemaArgs_G5c") == 0) return &CreateSchemaCodec;
    if (std::strcmp(name, "ZQCreateFilterArgs_G5d") == 0) return &CreateFilterCodec;
    return nullptr;
  });
  zq::testhost::ServeEntries(host);
  ShowEntryArguments(host);
  ZQCallContext context{};
  char schema[] = "Sales";
  char customer[] = "Ada";
  ZQFieldValue created[2] = {};
  created[0].fieldId = 8;
  created[0].value.kind = 4;  // a character text
  created[0].value.u.text = customer;
  created[1].fieldId = 7;
  created[1].value.kind = 2;  // an integer
  created[1].value.u.integer = 100;
  ZQFieldValueList createdValues{2, created};
  char id[16] = "";
  result = createEntry(&context, schema, &createdValues, id, &status);
  std::printf("    ZQICreateEntry -> %u, new entry \"%s\"\n", result, id);
  ShowStatus(status);
  Expect(result == 0 && std::strlen(id) == 15, "a 15-character entry id");
  ShowCalls(host);

  ZQEntryIdList entry{1, reinterpret_cast<ZQEntryId *>(id)};
  ZQFieldValue changed[1] = {};
  changed[0].fieldId = 7;
  changed[0].value.kind = 2;
  changed[0].value.u.integer = 250;
  ZQFieldValueList changedValues{1, changed};
  result = setEntry(&context, schema, &entry, &changedValues, 0, 0, &status);
  std::printf("    ZQISetEntry -> %u\n", result);
  Expect(result == 0 && status.count == 0, "the entry changed");
  ShowCalls(host);

  ZQFieldValueList read{};
  result = getEntry(&context, schema, &entry, nullptr, &read, &status);
  std::printf("    ZQIGetEntry -> %u, values %s\n", result, ValuesText(read).c_str());
  Expect(result == 0 && read.count == 2 && read.items[1].value.u.integer == 250,
         "the changed value read back");
  freeValues(&read, 0);
  ShowCalls(host);

  result = deleteEntry(&context, schema, &entry, 0, &status);
  std::printf("    ZQIDeleteEntry -> %u\n", result);
  Expect(result == 0, "the entry deleted");
  ShowCalls(host);
  result = getEntry(&context, schema, &entry, nullptr, &read, &status);
  std::printf("    ZQIGetEntry -> %u (the entry is gone)\n", result);
  ShowStatus(status);
  Expect(result == 2 && status.count == 1 && status.entries[0].messageNumber ==
                                                  zq::testhost::kNoSuchEntry,
         "a deleted entry is not found");
  freeStatus(&status, 0);
  ShowCalls(host);

  std::printf("\n7. A large value the host sends packed behind its 8-byte header:\n");
  std::string document;
  for (int i = 0; document.size() < 64 * 1024; ++i) {
    document += "line " + std::to_string(i) + " of a document kept as a large value\n";
  }
  unsigned char *packed = nullptr;
  uint32_t packedLength = 0;
  Expect(zip(6, reinterpret_cast<const unsigned char *>(document.data()),
             static_cast<uint32_t>(document.size()), &packed, &packedLength) == 0,
         "the host packs the value");
  const std::string container(reinterpret_cast<const char *>(packed), packedLength);
  std::free(packed);
  zq::testhost::Binding blob;
  blob.statusOffset = offsetof(ZQBytesReturn, status);
  blob.echo = true;
  blob.handler = [&](const Call &, void *args, void *result) {
    const auto &a = *static_cast<const ZQGetEntryBLOBArgs *>(args);
    std::printf("    host receives schema \"%s\", entry %s, field %u; sends header {1, %zu} and "
                "%zu packed bytes\n",
                a.schema, IdText(a.entryId).c_str(), a.fieldId, document.size(),
                container.size());
    static_cast<ZQBytesReturn *>(result)->data =
        zq::testhost::DataReply(1, static_cast<uint32_t>(document.size()), container);
    return 1u;
  };
  host.Bind(1529, std::move(blob));
  ZQAttachLocation location{};
  location.locationType = ZQ_LOC_BUFFER;
  result = getBlob(&context, schema, &entry, 536870920, &location, &status);
  std::printf("    ZQIGetEntryBLOB -> %u, %u bytes\n", result, location.u.buffer.size);
  Expect(result == 0 && location.u.buffer.data != nullptr &&
             std::string(location.u.buffer.data, location.u.buffer.size) == document,
         "the value arrives unpacked and whole");
  std::free(location.u.buffer.data);
  ShowCalls(host);

  std::printf("\n8. A line for the host's trace log, then workflow's own create, change and "
              "read of an entry:\n");
  RunTraceAndWorkflow(host);

  std::printf("\n9. A schema created, its help text changed, and read back (the host keeps it):\n");
  zq::testhost::ServeSchemas(host);
  ZQCompoundSchema compound{};
  compound.kind = 1;  // a schema of its own entries
  ZQSortItem sortItems[1] = {{7, 1}};
  ZQSortList sort{1, sortItems};
  result = createSchema(&context, "Customers", &compound, nullptr, nullptr, nullptr, nullptr,
                        &sort, nullptr, nullptr, nullptr, nullptr, "First help", "Ada", nullptr,
                        nullptr, &status);
  std::printf("    ZQICreateSchema -> %u\n", result);
  Expect(result == 0 && host.definitions().Names("schema").size() == 1, "the schema created");
  ShowCalls(host);
  result = setSchema(&context, "Customers", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, "Customers and their orders",
                     nullptr, nullptr, nullptr, nullptr, &status);
  std::printf("    ZQISetSchema -> %u (help text only)\n", result);
  Expect(result == 0 && host.CallsOf(1539).size() == 1, "the help text changed");
  ShowCalls(host);
  ZQCompoundSchema readCompound{};
  ZQSortList readSort{};
  char *help = nullptr;
  char owner[255] = "";
  ZQTimestamp changedAt = 0;
  result = getSchema(&context, "Customers", &readCompound, nullptr, nullptr, nullptr, nullptr,
                     &readSort, nullptr, nullptr, nullptr, nullptr, &help, &changedAt, owner,
                     nullptr, nullptr, nullptr, &status);
  std::printf("    ZQIGetSchema -> %u, kind %u, %u sort item(s), help \"%s\", owner \"%s\", "
              "changed at %d\n",
              result, readCompound.kind, readSort.count, help != nullptr ? help : "", owner,
              changedAt);
  Expect(result == 0 && readCompound.kind == 1 && readSort.count == 1 &&
             readSort.items[0].fieldId == 7 && help != nullptr &&
             std::strcmp(help, "Customers and their orders") == 0 &&
             std::strcmp(owner, "Ada") == 0,
         "the schema read back as created and changed");
  std::free(help);
  freeSort(&readSort, 0);

  std::printf("\n10. Definitions imported in windows-1252, kept by the host in its UTF-8, exported"
              " back:\n");
  auto definitions = std::make_shared<zq::testhost::DefinitionText>();
  zq::testhost::ServeExports(host, definitions);
  const char *imported =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<schema name=\"Caf\xE9\"/>\n";
  const std::string inUtf8 =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<schema name=\"Caf\xC3\xA9\"/>\n";
  result = importText(&context, nullptr, imported, 0, &status);
  std::printf("    ZQIImport -> %u; the host keeps %zu bytes\n", result, definitions->Get().size());
  Expect(result == 0 && definitions->Get() == inUtf8,
         "the text arrives in UTF-8 with its declaration rewritten");
  ShowCalls(host);
  ZQExportItem item{};
  item.type = 1;
  std::strcpy(item.name, "Caf\xC3\xA9");
  ZQExportItemList items{1, &item};
  char *exported = nullptr;
  result = exportText(&context, &items, nullptr, 0, nullptr, &exported, &status);
  std::printf("    ZQIExport -> %u, %zu bytes:\n%s", result,
              exported != nullptr ? std::strlen(exported) : 0, exported != nullptr ? exported : "");
  Expect(result == 0 && exported != nullptr && exported == inUtf8, "the same text exported");
  std::free(exported);
  ShowCalls(host);
  definitions->SetPacked(true);
  FILE *file = std::tmpfile();
  ZQLockInfo lock{};
  result = exportToFile(&context, &items, nullptr, 0, &lock, file, &status);
  const long written = std::ftell(file);
  std::fclose(file);
  std::printf("    ZQIExportToFile (the host packs it) -> %u, %ld bytes written\n", result, written);
  Expect(result == 0 && written == static_cast<long>(inUtf8.size()),
         "the packed export written unpacked");
  ShowCalls(host);
  std::printf("\n11. A filter created, its order and enable flag changed, and read back:\n");
  zq::testhost::ServeFilters(host);
  ZQName filterSchemas[1] = {"Customers"};
  ZQNameList filterSchemaList{1, filterSchemas};
  ZQWorkflowSchemaRef appliesTo{1, {}};
  appliesTo.u.names = &filterSchemaList;
  char greeting[] = "Welcome, new customer";
  ZQFilterAction actionItems[1] = {};
  actionItems[0].kind = 3;  // a message text
  actionItems[0].u.text = greeting;
  ZQFilterActionList filterActions{1, actionItems};
  result = createFilter(&context, "Greet", 100, &appliesTo, 1, 1, nullptr, &filterActions,
                        nullptr, "Greets new customers", "Ada", nullptr, nullptr, 0, nullptr,
                        &status);
  std::printf("    ZQICreateFilter -> %u\n", result);
  Expect(result == 0 && host.definitions().Names("filter").size() == 1, "the filter created");
  ShowCalls(host);
  const uint32_t newOrder = 500, disabled = 0;
  result = setFilter(&context, "Greet", nullptr, &newOrder, nullptr, nullptr, &disabled, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &status);
  std::printf("    ZQISetFilter -> %u (order and enable flag)\n", result);
  Expect(result == 0 && host.CallsOf(1556).size() == 1, "the order and enable flag changed");
  ShowCalls(host);
  uint32_t readOrder = 0, readEnable = 9;
  ZQWorkflowSchemaRef readSchemas{};
  ZQFilterActionList readActions{};
  char filterOwner[255] = "";
  result = getFilter(&context, "Greet", &readOrder, &readSchemas, nullptr, &readEnable, nullptr,
                     &readActions, nullptr, nullptr, nullptr, filterOwner, nullptr, nullptr,
                     nullptr, nullptr, nullptr, &status);
  const bool oneSchema = readSchemas.kind == 1 && readSchemas.u.names != nullptr &&
                         readSchemas.u.names->count == 1;
  std::printf("    ZQIGetFilter -> %u, order %u, enable %u, schema \"%s\", %u action(s), "
              "owner \"%s\"\n",
              result, readOrder, readEnable, oneSchema ? readSchemas.u.names->items[0] : "",
              readActions.count, filterOwner);
  Expect(result == 0 && readOrder == 500 && readEnable == 0 && oneSchema &&
             std::strcmp(readSchemas.u.names->items[0], "Customers") == 0 &&
             readActions.count == 1 && readActions.items[0].kind == 3 &&
             std::strcmp(readActions.items[0].u.text, greeting) == 0 &&
             std::strcmp(filterOwner, "Ada") == 0,
         "the filter read back as created and changed");
  freeActions(&readActions, 0);
  freeSchemaRef(&readSchemas, 0);
  ShowCalls(host);
  {
    std::printf("\n12. A field created and read back (the host keeps it):\n");
    auto *createField = ZQ_LOAD(ZQICreateField);
    auto *getField = ZQ_LOAD(ZQIGetField);
    gCreateFieldCodec = ZQ_LOAD(xdr_ZQCreateFieldArgs_G5c);
    host.SetCodecResolver([](const char *name) -> zq::testhost::Codec {
      if (std::strcmp(name, "ZQFieldValueList") == 0) return &FieldValueListCodec;
      if (std::strcmp(name, "ZQCreateSchemaArgs_G5c") == 0) return &CreateSchemaCodec;
      if (std::strcmp(name, "ZQCreateFieldArgs_G5c") == 0) return &CreateFieldCodec;
      return nullptr;
    });
    zq::testhost::ServeFields(host);
    uint32_t fieldId = 536870913;
    result = createField(&context, "Customers", &fieldId, 0, "Balance", nullptr, 2, 1, 1, 0,
                         nullptr, nullptr, nullptr, nullptr, "What the customer owes", "Ada",
                         nullptr, nullptr, &status);
    std::printf("    ZQICreateField -> %u, field id %u\n", result, fieldId);
    Expect(result == 0 && fieldId == 536870913, "the field created with the id asked for");
    ShowCalls(host);
    char fieldName[255] = "";
    uint32_t dataType = 0;
    char *fieldHelp = nullptr;
    result = getField(&context, "Customers", fieldId, fieldName, nullptr, &dataType, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &fieldHelp, nullptr,
                      nullptr, nullptr, nullptr, nullptr, &status);
    std::printf("    ZQIGetField -> %u, \"%s\", data type %u, help \"%s\"\n", result, fieldName,
                dataType, fieldHelp != nullptr ? fieldHelp : "");
    Expect(result == 0 && std::strcmp(fieldName, "Balance") == 0 && dataType == 2 &&
               fieldHelp != nullptr && std::strcmp(fieldHelp, "What the customer owes") == 0,
           "the field read back as created");
    std::free(fieldHelp);
    ShowCalls(host);
  }
  std::printf("\n%s\n", gSurprises == 0 ? "every answer as the interface promises"
                                          : "some answers were not as promised");
  return gSurprises == 0 ? 0 : 1;
}
