// The host's export and import procedures over one definitions text: an import keeps the text it
// received, an export hands it back behind the data header, packed when the host is told to.
#ifndef ZQ_TESTHOST_EXPORTHOST_H
#define ZQ_TESTHOST_EXPORTHOST_H

#include <memory>
#include <mutex>
#include <string>

#include "testhost/testhost.h"

namespace zq::testhost {

class DefinitionText {
 public:
  void Set(std::string text);
  std::string Get() const;
  // The export's data goes out as a compression container.
  void SetPacked(bool packed);
  bool packed() const;

 private:
  mutable std::mutex lock_;
  std::string text_;
  bool packed_ = false;
};

// Binds the two procedures (slots 1574 and 1575) to text, with argument snapshots when the host
// resolves the records' codecs.
void ServeExports(Host &host, std::shared_ptr<DefinitionText> text);

}  // namespace zq::testhost

#endif
