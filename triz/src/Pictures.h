// The pictures the TRIZ window draws for itself: the five category pictures of
// its image list, the four step pictures of the process diagram, and the
// button picture that opens a parameter's definition.
#pragma once

#include <QPixmap>

namespace qelTRIZ3::pictures {

// Category pictures 1 to 5: Physical, Performance, Efficiency, Measurement,
// Manufacturing (16 by 16 pixels).
QPixmap Category(int picture);
// Steps 0 to 3 of the diagram: the project contradiction, the generic
// contradiction, the generic solution, the project idea (36 by 36 pixels).
QPixmap Step(int step);
// The picture that opens a definition (18 by 18 pixels).
QPixmap Definition();

} // namespace qelTRIZ3::pictures
