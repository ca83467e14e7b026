// Pictures, charts and shapes a file brought are written back as the file
// wrote them while the program has changed nothing of them but their place,
// name and visibility, which the anchor as read takes on: what the engine does
// not model of them (how a picture is anchored, a chart's colours, fonts and
// number formats, a shape's theme font) stays as it was. So does a note's text
// while its runs are as read.
#pragma once

#include "opaque.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/shapes.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace qel::xlsx::detail {

// A picture or chart as read, with its anchor (DrawnAsRead): the name the
// object got and the one the file gave (empty for none), its visibility, and
// what else the anchor says of it (`state`, AnchorState), which has to be as
// it was for the anchor to be written back.
struct ModelledAsRead : DrawnAsRead {
    std::string name, written, state;
    bool visible = true;
};

// A chart as read: its part, written back with the series' references as
// they are now while everything else the engine models of the chart is as
// it was (`modelled`, ChartXml's fingerprint).
struct ChartAsRead : ModelledAsRead {
    std::shared_ptr<const OpaquePart> part;
    std::string modelled;
    std::vector<qelxl::SeriesParts> series; // as read, in the part's order
};

// What an anchor says of a picture or chart besides its place, name and
// visibility.
std::string AnchorState(const qelxl::Shape& s);
std::string AnchorState(const qelxl::ChartObject& c);

// What the writer draws of a shape, line or text box but for what its anchor
// as read takes on (place, name, visibility, id): a shape the program has
// changed nothing else of goes back in its anchor as read, keeping what the
// engine does not model (a theme's font or colour).
std::string ShapeXml(const qelxl::Shape& s);

// A note's text as the file wrote it (`xml`, its text element), written back
// while what the writer makes of the note's runs is as it was (`state`,
// NoteTextXml): a colour the engine does not model (the system's colour for
// notes) stays.
struct NoteTextAsRead : qelxl::ForeignObject {
    std::string xml, state;
};

// The text element the writer makes of a note's runs.
std::string NoteTextXml(const qelxl::TextFrame& text);

// The chart part for what the engine models of a chart; `fingerprint` leaves
// out what a kept part takes from the chart as it is (the series'
// references and values, the plot area's layout).
std::string ChartXml(const qelxl::ChartObject& object, const qelxl::Palette& palette, bool fingerprint);

// The part a file brought with each series' references as the chart has them
// now, and each cache the file gave a reference holding what the cells hold
// now. The part itself while no reference moved and each cache holds its
// cells; null when the part has no place for a reference the chart has.
std::shared_ptr<const OpaquePart> PatchedChartPart(const ChartAsRead& read, const qelxl::ChartObject& object);

// A modelled chart's references besides its series' (the `f` elements of a
// part): its title's (none for a title of its own text) and the others (data
// labels', axis titles'), in the part's order. The reader fills Chart's
// TitleSource and References from them, PatchedChartPart writes those back.
struct ChartOtherRefs {
    pugi::xml_node title;
    std::vector<pugi::xml_node> others;
};
ChartOtherRefs OtherRefsOf(const pugi::xml_document& doc);

// The references of a chart part (its series', title's, labels'), in the
// part's order: for a chart the program keeps without modelling it (a pie
// chart), its shape's (Shape::References), which follow the cells.
std::vector<std::string> ChartReferences(const OpaquePart& part);

// The number format of the first cell each reference of a chart part reads,
// in the part's order; "" for a reference to no cells.
std::vector<std::string> ChartCellFormats(const OpaquePart& part, qelxl::Workbook& book);

// Such a part with the references as they are now (`references`, in the
// part's order; ignored when they are not as many as the part's) and each
// cache of its series' references holding what the cells they read hold now,
// none where they read nothing; the part itself when each is so already.
std::shared_ptr<const OpaquePart> RefreshedChartPart(const std::shared_ptr<const OpaquePart>& read,
                                                     qelxl::Workbook& book,
                                                     const std::vector<std::string>& references);

} // namespace qel::xlsx::detail
