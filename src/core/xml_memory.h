#pragma once

namespace quorrin::detail {

// While at least one scope is alive, memory blocks that pugixml frees are kept and handed
// out again instead of going back to the C library. A parsed sheet of 100,000 rows takes
// some tens of megabytes of small node pages; without the cache, the C library returns
// them to the kernel after each sheet and the next sheet pays for fresh zeroed pages
// again, which costs about as much time as the parsing itself. The cache is emptied when
// the last scope ends, so it never outlives the workbook that filled it.
class XmlMemoryScope {
  public:
    XmlMemoryScope();
    ~XmlMemoryScope();
    XmlMemoryScope(const XmlMemoryScope&) = delete;
    XmlMemoryScope& operator=(const XmlMemoryScope&) = delete;
};

}  // namespace quorrin::detail
