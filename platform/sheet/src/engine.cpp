// The engine: the stages' state held and wired together (engine.h).
#include "engine.h"

namespace qelxl::detail {

Engine::Engine(Workbook& b) : RecalcState(b), edits(*this, *this) {
    // A name's object is the object model's, which lets the engine make it.
    nameObject = [this](int id) {
        const NameRec& nr = names[id];
        std::shared_ptr<Name> obj(new Name(book, SheetOf(nr.scope), nr.name));
        obj->id_ = id;
        return obj;
    };
}

} // namespace qelxl::detail
