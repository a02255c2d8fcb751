#include "core/catalogue/checks/written_book.h"

#include <string>

#include "core/catalogue/checks/checks.h"
#include "core/errors.h"

namespace quorrin {

namespace {

// The reader's messages name the file it read; the person knows it as target.
std::string naming(std::string text, const std::string& written, const std::string& target) {
    for (std::size_t at = text.find(written); at != std::string::npos;
         at = text.find(written, at + target.size())) {
        text.replace(at, written.size(), target);
    }
    return text;
}

}  // namespace

void refuse_unless_window_opens(const std::filesystem::path& written,
                                const std::filesystem::path& target, const DesignPoint& startup) {
    // The window's start-up path alone: the check's other findings do not stop a write.
    const std::string refusal = window_refusal(written, startup);
    if (!refusal.empty()) {
        throw CatalogueError(target.string() + ": not written; the window would refuse it: " +
                             naming(refusal, written.string(), target.string()));
    }
}

OutputRules catalogue_output_rules(const std::filesystem::path& target,
                                   std::vector<std::filesystem::path> inputs,
                                   const DesignPoint& startup) {
    OutputRules rules;
    rules.inputs = std::move(inputs);
    rules.verify = [target, startup](const std::filesystem::path& written) {
        refuse_unless_window_opens(written, target, startup);
    };
    return rules;
}

}  // namespace quorrin
