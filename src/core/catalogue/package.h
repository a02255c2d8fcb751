#pragma once

// The zip package of a workbook: its parts by name, each inflated into memory within limits.

#include <cstddef>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <string>

struct zip;

namespace quorrin::detail {

// An inflated part. Not a std::string: that would zero every byte before inflating into it.
struct PartText {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

class Package {
  public:
    // Opens the package held in bytes; display_name stands for the file in messages.
    Package(std::string bytes, std::string display_name);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    const std::string& display_name() const { return display_name_; }
    [[noreturn]] void fail(const std::string& what) const;

    // Whether a part of this name exists, matched exactly or else without regard to case.
    bool has_part(const std::string& name) const;
    // The inflated bytes of a part; context starts every message ("sheet "V": ").
    // Safe to call from several threads at once.
    PartText read_part(const std::string& name, const std::string& context) const;
    // Parses a part's text in place; fails unless it is well-formed with a root element.
    pugi::xml_node parse(pugi::xml_document& doc, PartText& text, const std::string& name,
                         const std::string& context, unsigned options) const;

  private:
    std::string display_name_;
    std::string bytes_;  // the whole package; libzip reads from it in place
    struct zip* archive_ = nullptr;
    mutable std::mutex archive_mutex_;  // libzip's archive is not safe to share between threads
};

}  // namespace quorrin::detail
