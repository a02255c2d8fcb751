#pragma once

#include <cstddef>

namespace quorrin::detail {

// While at least one scope is alive, memory blocks that pugixml frees are kept and handed
// out again instead of going back to the C library. Sheets are parsed in pieces, one after
// another in the same document, and each piece takes the node pages that the one before
// gave back; a sheet that has to be parsed whole takes some tens of megabytes of them,
// which the C library would otherwise return to the kernel after each sheet, so that the
// next sheet paid for fresh zeroed pages again. The cache is emptied when the last scope
// ends, so it never outlives the workbook that filled it.
class XmlMemoryScope {
  public:
    XmlMemoryScope();
    ~XmlMemoryScope();
    XmlMemoryScope(const XmlMemoryScope&) = delete;
    XmlMemoryScope& operator=(const XmlMemoryScope&) = delete;
};

// The most bytes that parsed documents held at any one time since the previous call (or
// since the program started), counted over every document of the program. Lets tests see
// that a large sheet is never held as one document.
std::size_t take_xml_memory_peak();

}  // namespace quorrin::detail
