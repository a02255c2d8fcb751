#pragma once

// The zip package of a workbook: its parts by name, each inflated into memory within limits.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <string>
#include <utility>

struct zip;

namespace quorrin::detail {

// Bounds the inflated bytes that parts read on several threads hold at once: a reader
// waits until its part fits beside those held, or until none is held (a part larger than
// the bound is read alone).
class InflationBudget {
  public:
    explicit InflationBudget(std::size_t limit) : limit_(limit) {}
    void acquire(std::size_t bytes);
    void release(std::size_t bytes);

  private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t limit_;
    std::size_t in_use_ = 0;
};

// A share of the budget, given back when the part that holds it goes.
class BudgetLease {
  public:
    BudgetLease() = default;
    BudgetLease(InflationBudget& budget, std::size_t bytes) : budget_(&budget), bytes_(bytes) {
        budget.acquire(bytes);
    }
    BudgetLease(BudgetLease&& other) noexcept
        : budget_(std::exchange(other.budget_, nullptr)), bytes_(other.bytes_) {}
    BudgetLease& operator=(BudgetLease&& other) noexcept {
        if (this != &other) {
            give_back();
            budget_ = std::exchange(other.budget_, nullptr);
            bytes_ = other.bytes_;
        }
        return *this;
    }
    ~BudgetLease() { give_back(); }

  private:
    void give_back() {
        if (budget_ != nullptr) {
            budget_->release(bytes_);
            budget_ = nullptr;
        }
    }
    InflationBudget* budget_ = nullptr;
    std::size_t bytes_ = 0;
};

// An inflated part. Not a std::string: that would zero every byte before inflating into it.
struct PartText {
    BudgetLease lease;  // declared first: given back after the bytes are freed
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
    mutable InflationBudget budget_;
};

}  // namespace quorrin::detail
