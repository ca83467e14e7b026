// A paint device for tests of what a painter is given rather than what it
// draws: 600 x 400 pixels at 96 dots an inch, painted through `Engine`, a
// QPaintEngine of the test's own that keeps what it is handed.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>

namespace qelxl::chartpixels {

template <class Engine> class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable Engine engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return 600;
        case PdmHeight: return 400;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }
};

} // namespace qelxl::chartpixels
