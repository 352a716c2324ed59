// Test catalogs built by gencat in the build tree, chosen through NLSPATH.
#ifndef ZQ_TESTS_MODEL_CATALOG_SUPPORT_H
#define ZQ_TESTS_MODEL_CATALOG_SUPPORT_H

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace zq::test {

// Points catalog lookups of this process at one of the test catalogs (or at none).
inline void UseCatalog(const std::string &name) {
  std::string path = std::string(ZQ_TEST_CATALOG_DIR) + "/" + name + "/%N";
  setenv("NLSPATH", path.c_str(), 1);
}

#ifdef ZQ_TEST_HAVE_GENCAT
#define ZQ_REQUIRE_CATALOGS() (void)0
#else
#define ZQ_REQUIRE_CATALOGS() GTEST_SKIP() << "gencat is not installed"
#endif

}  // namespace zq::test

#endif
