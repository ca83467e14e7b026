/*
 * Runs XPath queries over the library's XML tables and returns each matching node as a list of its
 * children's texts. Select takes the table text from the source set on this thread, or from the
 * embedded tables when none is set, and hands it to SelectIn, which translates the pattern, parses
 * and collects. The records own their strings, so nothing returned points into the table text.
 */
#include "qelTRIZ3/Tables.h"

#include "qel/error.h"

#include <pugixml.hpp>

#include <utility>

namespace qelTRIZ3::tables {

namespace detail {
// The generated tables (embedded_tables.cpp).
std::string_view EmbeddedTable(int table);
} // namespace detail

namespace {

Source& CurrentSource() {
    thread_local Source source;
    return source;
}

// The text of a node as the document model gives it: its own text, or the text
// of everything inside it, in order. Iterative, as damaged tables may nest deep.
std::string TextOf(pugi::xml_node node) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
    std::string text;
    pugi::xml_node n = node.first_child();
    // Depth first: go to the first child, else climb until a node has a next sibling, and stop on
    // coming back to the starting node. An element that holds x, then a child with y, then z gives
    // xyz.
    while (n && n != node) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != node && !n.next_sibling())
            n = n.parent();
        if (n && n != node) n = n.next_sibling();
    }
    return text;
}

} // namespace

// The matrix is split by improving feature in tens: 15 is found in table 107. Outside 1 to 40 the
// result is 0 instead of a table number.
int MatrixTable(long improving) {
    if (improving >= 1 && improving <= 10) return 106;
    if (improving >= 11 && improving <= 20) return 107;
    if (improving >= 21 && improving <= 30) return 108;
    if (improving >= 31 && improving <= 40) return 109;
    return 0;
}

std::string_view Embedded(int table) {
    return detail::EmbeddedTable(table);
}

Source SetSource(Source source) {
    return std::exchange(CurrentSource(), std::move(source));
}

const std::string& Child(const Record& record, std::size_t position) {
    if (position >= record.size()) qel::RaiseRuntime(qel::vb::ObjectNotSet, "qelTRIZ3");
    return record[position];
}

std::string ToXPath(std::string_view pattern) {
    std::string out(pattern);
    for (std::size_t at = out.find("$and$"); at != std::string::npos; at = out.find("$and$", at))
        out.replace(at, 5, "and");
    return out;
}

std::vector<Record> SelectIn(std::string_view bytes, std::string_view pattern) {
    // The text ends at the first NUL; without one, find gives npos and all bytes are kept.
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    const std::string xpath = ToXPath(pattern);
    pugi::xml_document doc;
    // A table that does not parse is an empty document.
    const bool parsed = static_cast<bool>(
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8));
    std::vector<Record> records;
    try {
        pugi::xpath_query query(xpath.c_str());
        if (!query)
            qel::Raise(5, "qelTRIZ3",
                       std::string("The query cannot be run: ") + query.result().description());
        // Tested only after the query is compiled, so a bad pattern raises even when the table is
        // damaged.
        if (!parsed) return records;
        for (const pugi::xpath_node& hit : query.evaluate_node_set(doc)) {
            pugi::xml_node node = hit.node();
            if (!node) continue; // an attribute is no record
            Record record;
            // The default parse keeps neither comments nor blank text between elements, so neither
            // shifts a child's position in the record.
            for (pugi::xml_node child : node.children())
                record.push_back(TextOf(child));
            records.push_back(std::move(record));
        }
    } catch (const pugi::xpath_exception& e) {
        qel::Raise(5, "qelTRIZ3", std::string("The query cannot be run: ") + e.what());
    }
    return records;
}

std::vector<Record> Select(int table, std::string_view pattern) {
    const Source& source = CurrentSource();
    return SelectIn(source ? source(table) : Embedded(table), pattern);
}

} // namespace qelTRIZ3::tables
