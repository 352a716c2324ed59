// A host server in miniature: loads libzqapi.so with dlopen as a server loads it, hands it the
// test host's function table and makes a few calls, printing every call that crossed from the
// library into the host.
//
//   zq_demo_host [path of libzqapi.so]
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/zqi.h"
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
    case 1577: return "server information";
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
      case Kind::Service:
        std::printf("(arguments, result, %s)", c.thirdNull ? "null" : "set");
        break;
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
  std::printf("\n%s\n", gSurprises == 0 ? "every answer as the interface promises"
                                          : "some answers were not as promised");
  return gSurprises == 0 ? 0 : 1;
}
