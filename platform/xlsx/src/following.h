// Kept XML that names cells of its sheet (a filter's area, a table, a sort,
// protected areas, a pivot table's place, a data table, threaded comments):
// each area it names stands on an anchor of the sheet (SheetObjects::Anchors),
// which the sheet's edits move, and a save writes the XML for where the
// anchors stand then.
#pragma once

#include "qel/sheet/sheetobjects.h"

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::xlsx::detail {

struct FollowingAreas {
    // The attributes read, by local name ("ref", "sqref").
    std::vector<std::string> names;
    // Elements whose text is a list of areas, by local name, each with the
    // local name of the element it must stand in ("sqref" in
    // "conditionalFormatting" of a newer program's extension).
    std::vector<std::pair<std::string, std::string>> texts;
    // For each of those attributes and texts met in the element's tree, depth
    // first in document order (an element's attributes before its text), the
    // anchors of its areas.
    std::vector<std::vector<std::shared_ptr<qelxl::AnchorArea>>> refs;
    // Whether an edit moved, resized or took away any of them.
    bool Moved() const;
    // Whether any of them is still on the sheet.
    bool Stands() const;
};

// Makes the anchor of an area read from the attribute `name` of `node`.
using AnchorMaker =
    std::function<std::shared_ptr<qelxl::AnchorArea>(const qelxl::Area&, const pugi::xml_node&, std::string_view)>;

// The areas the attributes `names` (and the element texts `texts`) of
// `root`'s tree name.
FollowingAreas FollowAreas(const pugi::xml_node& root, std::vector<std::string> names, const AnchorMaker& make,
                           std::vector<std::pair<std::string, std::string>> texts = {});

// Writes the anchors' areas back into the tree read with `f`: an attribute
// whose areas all went takes its element with it (a text, the element it
// stands in), and a filter column names the column it stands on now (it goes
// with its column). False when `root` itself went.
bool WriteFollowed(pugi::xml_node root, const FollowingAreas& f);

// The whole text of `xml` rewritten by `rewrite` (false: it went); `xml`
// itself when it does not parse.
std::optional<std::string> Rewritten(const std::string& xml, const std::function<bool(pugi::xml_node)>& rewrite);

} // namespace qel::xlsx::detail
