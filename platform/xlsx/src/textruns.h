// Texts with runs of fonts: a shape's or a note's text frame split where the
// font changes, and built back from runs. Positions count bytes of the
// UTF-8 text, as the engine's Characters do; a run never splits a character.
#pragma once

#include "qel/sheet/shapes.h"

#include <string>
#include <vector>

namespace qel::xlsx::detail {

struct TextRun {
    std::string text;
    qelxl::FontFormat font;
};

std::vector<TextRun> RunsOf(const qelxl::TextFrame& frame);
// Sets the frame's text and fonts: the first run's font for the whole text
// (so that a frame of one run has no runs), then each differing run.
void ApplyRuns(qelxl::TextFrame& frame, const std::vector<TextRun>& runs);

// Decodes the spreadsheet format's _xHHHH_ escapes.
std::string DecodeEscapes(std::string_view text);

} // namespace qel::xlsx::detail
