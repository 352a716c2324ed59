// The subsystem's export list names nothing that libtirpc or the C library define: such a name
// would interpose theirs for the whole host process, the runtime's own callers included.
#include <dlfcn.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> ListedNames() {
  std::vector<std::string> names;
  std::ifstream in(ZQ_RPCRT_EXPORTS);
  EXPECT_TRUE(in) << ZQ_RPCRT_EXPORTS;
  std::string line;
  while (std::getline(in, line)) {
    std::stringstream words(line.substr(0, line.find('#')));
    std::string name;
    if (words >> name) names.push_back(name);
  }
  return names;
}

TEST(RpcrtExports, NoNameOfTheDependencyOrTheCLibrary) {
  const std::vector<std::string> names = ListedNames();
  ASSERT_FALSE(names.empty());
  struct Library {
    const char *file;
    const char *known;  // a name it does define, so that an empty search proves nothing
  };
  for (const Library &lib :
       {Library{"libtirpc.so.3", "getnetconfigent"}, Library{"libc.so.6", "strerror"}}) {
    void *handle = dlopen(lib.file, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, lib.known), nullptr) << lib.file;
    for (const std::string &name : names) {
      EXPECT_EQ(dlsym(handle, name.c_str()), nullptr) << name << " is defined by " << lib.file;
    }
    dlclose(handle);
  }
}

}  // namespace
