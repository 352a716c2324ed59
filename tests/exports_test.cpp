// The shared library, loaded as a host loads it, exports every listed name and nothing else.
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

std::set<std::string> ListedNames() {
  std::set<std::string> names;
  std::stringstream files(ZQ_EXPORT_FILES);
  std::string path;
  while (std::getline(files, path, ':')) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::string line;
    while (std::getline(in, line)) {
      line = line.substr(0, line.find('#'));
      std::stringstream words(line);
      std::string name;
      if (words >> name) names.insert(name);
    }
  }
  return names;
}

// Names the library defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols() {
  std::set<std::string> names;
  std::string cmd = std::string("nm -D --defined-only --format=posix '") + ZQ_LIBRARY_PATH + "'";
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(cmd.c_str(), "r"), pclose);
  EXPECT_TRUE(pipe);
  if (!pipe) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::stringstream words(line);
    std::string name;
    if (words >> name) names.insert(name.substr(0, name.find('@')));
  }
  return names;
}

TEST(Exports, EveryListedNameResolves) {
  void *lib = dlopen(ZQ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const std::string &name : ListedNames()) {
    EXPECT_NE(dlsym(lib, name.c_str()), nullptr) << name;
  }
  dlclose(lib);
}

TEST(Exports, NothingElseIsExported) {
  std::set<std::string> listed = ListedNames();
  for (const std::string &name : DefinedDynamicSymbols()) {
    EXPECT_TRUE(listed.count(name)) << "exported but not listed: " << name;
  }
}

}  // namespace
