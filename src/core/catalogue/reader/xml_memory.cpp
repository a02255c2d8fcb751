#include "core/catalogue/reader/xml_memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pugixml.hpp>
#include <unordered_map>
#include <vector>

namespace quorrin::detail {

namespace {

// Each block carries its size in a header, since pugixml frees without telling the size.
// The header keeps the block aligned as malloc aligns.
constexpr std::size_t header = alignof(std::max_align_t);
// pugixml allocates its node pages in one size of about 32 KiB; larger blocks (long texts
// outside in-place parsing) are rare and go straight back to the C library.
constexpr std::size_t largest_cached = 64 * 1024;

std::mutex mutex;
int scopes = 0;
std::unordered_map<std::size_t, std::vector<void*>>* cache = nullptr;
std::size_t in_use = 0;  // bytes handed to pugixml and not yet given back
std::size_t peak = 0;    // the most of in_use since the last take_xml_memory_peak

void count_allocated(std::size_t size) {
    in_use += size;
    peak = std::max(peak, in_use);
}

void* allocate(std::size_t size) {
    {
        const std::lock_guard lock(mutex);
        if (cache != nullptr) {
            const auto found = cache->find(size);
            if (found != cache->end() && !found->second.empty()) {
                void* block = found->second.back();
                found->second.pop_back();
                count_allocated(size);
                return static_cast<char*>(block) + header;
            }
        }
    }
    void* block = std::malloc(size + header);
    if (block == nullptr) {
        return nullptr;  // pugixml reports out of memory
    }
    *static_cast<std::size_t*>(block) = size;
    {
        const std::lock_guard lock(mutex);
        count_allocated(size);
    }
    return static_cast<char*>(block) + header;
}

void deallocate(void* ptr) {
    if (ptr == nullptr) {
        return;
    }
    void* block = static_cast<char*>(ptr) - header;
    const std::size_t size = *static_cast<std::size_t*>(block);
    {
        const std::lock_guard lock(mutex);
        in_use -= size;
        if (cache != nullptr && size <= largest_cached) {
            try {
                (*cache)[size].push_back(block);
                return;
            } catch (const std::bad_alloc&) {
                // fall through: free it instead
            }
        }
    }
    std::free(block);
}

void release_all() {
    for (auto& [size, blocks] : *cache) {
        for (void* block : blocks) {
            std::free(block);
        }
    }
    delete cache;
    cache = nullptr;
}

}  // namespace

XmlMemoryScope::XmlMemoryScope() {
    // Installed once, before this program's first document: every pugixml block is then
    // allocated and freed by the two functions above.
    static const bool installed = [] {
        pugi::set_memory_management_functions(allocate, deallocate);
        return true;
    }();
    (void)installed;
    const std::lock_guard lock(mutex);
    if (scopes++ == 0) {
        cache = new std::unordered_map<std::size_t, std::vector<void*>>();
    }
}

XmlMemoryScope::~XmlMemoryScope() {
    const std::lock_guard lock(mutex);
    if (--scopes == 0) {
        release_all();
    }
}

std::size_t take_xml_memory_peak() {
    const std::lock_guard lock(mutex);
    const std::size_t out = peak;
    peak = in_use;
    return out;
}

}  // namespace quorrin::detail
