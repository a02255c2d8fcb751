// Relationships and sheet lookup.
//
// A workbook's main part (normally xl/workbook.xml, named by the package relationships in
// _rels/.rels) lists the sheets by name and relationship id; the main part's own
// relationships (xl/_rels/workbook.xml.rels) map the ids to sheet parts and name the
// shared-string table.
// - Relationship targets are relative to the source part's folder ("worksheets/s1.xml")
//   or absolute from the package root ("/xl/worksheets/s1.xml"); external targets are
//   not parts and are passed over.
// - A sheet whose relationship id names no relationship is not a sheet of the workbook.
#include "core/catalogue/reader/relationships.h"

#include <cstring>

#include "core/catalogue/reader/reader_xml.h"

namespace quorrin::detail {

namespace {

std::string folder_of(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string rels_part_of(const std::string& part) {
    const auto slash = part.rfind('/');
    if (slash == std::string::npos) {
        return "_rels/" + part + ".rels";
    }
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string resolve_target(const std::string& source_dir, std::string_view target) {
    std::string joined;
    if (!target.empty() && target.front() == '/') {
        joined = std::string(target.substr(1));
    } else {
        joined = source_dir + std::string(target);
    }
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
        }
        const std::string segment = joined.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& s : segments) {
        if (!out.empty()) {
            out += '/';
        }
        out += s;
    }
    return out;
}

std::vector<Relationship> relationships(const Package& package, const std::string& source_part) {
    std::vector<Relationship> out;
    const std::string rels = rels_part_of(source_part);
    if (!package.has_part(rels)) {
        return out;
    }
    PartText text = package.read_part(rels, "");
    pugi::xml_document doc;
    const pugi::xml_node root = package.parse(doc, text, rels, "", pugi::parse_minimal);
    const std::string dir = folder_of(source_part);
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling()) {
        if (!is(r, "Relationship")) {
            continue;
        }
        const char* mode = attribute(r, "TargetMode");
        const char* target = attribute(r, "Target");
        if (target == nullptr || (mode != nullptr && std::strcmp(mode, "External") == 0)) {
            continue;
        }
        const char* type = attribute(r, "Type");
        const char* id = attribute(r, "Id");
        out.push_back(Relationship{id != nullptr ? id : "", type != nullptr ? type : "",
                                   resolve_target(dir, target)});
    }
    return out;
}

SheetIndex index_sheets(const Package& package) {
    SheetIndex index;
    // The main part: named by the package relationships, xl/workbook.xml by convention.
    std::string main_part;
    for (const auto& rel : relationships(package, "")) {
        if (ends_with(rel.type, "/officeDocument") && package.has_part(rel.part)) {
            main_part = rel.part;
            break;
        }
    }
    if (main_part.empty()) {
        main_part = "xl/workbook.xml";
        if (!package.has_part(main_part)) {
            package.fail("not a workbook (no xl/workbook.xml)");
        }
    }

    std::map<std::string, std::string, std::less<>> targets;  // relationship id -> part
    for (const auto& rel : relationships(package, main_part)) {
        targets.emplace(rel.id, rel.part);
        if (ends_with(rel.type, "/sharedStrings") && index.strings_part.empty()) {
            index.strings_part = rel.part;
        }
    }

    PartText text = package.read_part(main_part, "");
    pugi::xml_document doc;
    const pugi::xml_node root =
        package.parse(doc, text, main_part, "", pugi::parse_minimal | pugi::parse_escapes);
    if (!is(root, "workbook")) {
        package.fail("not a workbook (" + main_part + " holds no workbook)");
    }
    for (pugi::xml_node s = child(child(root, "sheets"), "sheet"); s; s = s.next_sibling()) {
        if (!is(s, "sheet")) {
            continue;
        }
        const char* name = attribute(s, "name");
        const char* id = attribute(s, "id");
        if (name == nullptr || id == nullptr) {
            continue;
        }
        const auto target = targets.find(std::string_view(id));
        if (target != targets.end()) {
            index.sheet_parts.emplace(name, target->second);
        }
    }

    if (index.strings_part.empty() && package.has_part("xl/sharedStrings.xml")) {
        index.strings_part = "xl/sharedStrings.xml";
    }
    if (!index.strings_part.empty() && !package.has_part(index.strings_part)) {
        index.strings_part.clear();
    }
    return index;
}

}  // namespace quorrin::detail
