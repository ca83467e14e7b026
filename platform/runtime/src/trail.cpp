#include "qel/trail.h"

namespace qel {

std::string Trail::Procedure() const {
    std::string p(prefix_);
    p += name_;
    return p;
}

Error Trail::Caught() const {
    Error e = CurrentError();
    const long raisedLine = e.TakeRaisedLine(file_);
    AppendTrail(e, Procedure(), step_ >= 0 ? step_ : raisedLine, form_);
    return e;
}

void Trail::PassOn() const {
    throw Caught();
}

} // namespace qel
