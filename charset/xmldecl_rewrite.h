// The rewrite of an XML declaration's encoding, planned apart from where it is written: the
// import writes the new declaration in front of its converted text instead of copying the text.
#ifndef ZQ_CHARSET_XMLDECL_REWRITE_H
#define ZQ_CHARSET_XMLDECL_REWRITE_H

#include <cstddef>
#include <cstdint>

namespace zq::charset {

struct XmlDeclRewrite {
  char head[80];      // the text's first bytes, cut at a character boundary
  size_t before = 0;  // bytes kept as they stand, up to the encoding attribute
  char name[22];      // the charset's XML name
  size_t nameLength = 0;
  size_t tailStart = 0, tailLength = 0;  // what follows the old value, up to "?>" included
  size_t restStart = 0;                  // where the text goes on after "?>" and its blanks

  // Bytes of the new declaration, which replaces text[0, restStart).
  size_t Length() const;
  // Writes the new declaration at out (from head, so out may overlap the text); past its end.
  char *Write(char *out) const;
};

// False when text does not start with a declaration of the form encoding="..." ... "?>" within
// its first 79 bytes, or when the charset has no XML name.
bool PlanXmlDeclRewrite(const char *text, uint32_t charset, XmlDeclRewrite *plan);

}  // namespace zq::charset

#endif
