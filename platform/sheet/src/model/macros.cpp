// Macros run by name (plain macros, module macros and the macros of sheets'
// code modules), click macros with their caller, application events and what
// the selection is.
#include "engine.h"
#include "values/values.h"

#include "qel/error.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/events.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

#include <algorithm>

namespace qelxl {

using namespace detail;

namespace {

[[noreturn]] void NotFound(std::string_view macro) {
    qel::Raise(1004, "Application", "The macro '" + std::string(macro) + "' cannot be found.");
}

// "Book!Module.Macro" in its parts; the workbook part may be quoted
// ('My Book.xls'!Macro).
struct MacroName {
    bool hasBook = false;
    std::string book;
    std::string_view afterBook; // "Module.Macro"
    std::string_view qualifier; // "Module", empty for a bare name
    std::string_view name;      // "Macro"
};

MacroName Split(std::string_view text) {
    MacroName m;
    m.afterBook = text;
    size_t bang = text.rfind('!');
    if (bang != std::string_view::npos) {
        m.hasBook = true;
        std::string_view book = text.substr(0, bang);
        if (book.size() >= 2 && book.front() == '\'' && book.back() == '\'') {
            for (size_t i = 1; i + 1 < book.size(); ++i) {
                m.book += book[i];
                if (book[i] == '\'' && i + 2 < book.size() && book[i + 1] == '\'') ++i;
            }
        } else {
            m.book = std::string(book);
        }
        m.afterBook = text.substr(bang + 1);
    }
    size_t dot = m.afterBook.find('.');
    m.name = m.afterBook;
    if (dot != std::string_view::npos) {
        m.qualifier = m.afterBook.substr(0, dot);
        m.name = m.afterBook.substr(dot + 1);
    }
    return m;
}

// Runs handlers one after another; a handler's failure must not stop the
// action that raised the event, nor the other handlers. A handler reports its
// own errors; memory running out is noted where it is held (ResumeNext), so
// that code run as one edit is given back. A handler may remove itself or
// another (and destroy it) meanwhile: the list is walked on a copy and a
// handler no longer registered is skipped.
template <class F> void Notify(const std::vector<ApplicationEvents*>& handlers, F&& call) {
    const std::vector<ApplicationEvents*> copy = handlers;
    for (ApplicationEvents* h : copy) {
        if (std::find(handlers.begin(), handlers.end(), h) == handlers.end()) continue;
        qel::ResumeNext([&] { call(*h); });
    }
}

} // namespace

// ---------------------------------------------------------------- macros

void Application::RegisterMacro(std::string_view name, Macro macro) {
    RegisterMacro(name, [plain = std::move(macro)](const qel::MacroArgs& args) {
        return plain(qel::PlainValues(args));
    });
}

void Application::RegisterMacro(std::string_view name, MacroWithArgs macro) {
    for (auto& [n, m] : macros_)
        if (EqualsNoCase(n, name)) {
            m = std::move(macro);
            return;
        }
    macros_.emplace_back(std::string(name), std::move(macro));
}

void Application::UnregisterMacro(std::string_view name) {
    macros_.erase(
        std::remove_if(macros_.begin(), macros_.end(), [&](auto& p) { return EqualsNoCase(p.first, name); }),
        macros_.end());
}

void Application::RegisterSheetMacro(std::string_view module, std::string_view name, SheetMacro macro) {
    auto mod = std::find_if(sheetMacros_.begin(), sheetMacros_.end(),
                            [&](const auto& m) { return EqualsNoCase(m.first, module); });
    if (mod == sheetMacros_.end()) {
        sheetMacros_.emplace_back(std::string(module), std::vector<std::pair<std::string, SheetMacro>>{});
        mod = sheetMacros_.end() - 1;
    }
    for (auto& [n, m] : mod->second)
        if (EqualsNoCase(n, name)) {
            m = std::move(macro);
            return;
        }
    mod->second.emplace_back(std::string(name), std::move(macro));
}

Variant Application::Run(std::string_view macro, const qel::MacroArgs& args) {
    if (args.size() > qel::kMaxMacroArgs) qel::RaiseRuntime(qel::vb::WrongNumberOfArguments, "Application");
    MacroWithArgs fn = Resolve(nullptr, macro);
    if (!fn) NotFound(macro);
    return fn(args);
}

bool Application::HasMacro(std::string_view macro, Workbook* context) {
    return static_cast<bool>(Resolve(context, macro));
}

MacroWithArgs Application::Resolve(Workbook* context, std::string_view text) {
    MacroName m = Split(text);
    Workbook* book = m.hasBook ? workbooks_.Find(m.book) : context;
    if (!m.hasBook && !book) book = activeBook_ && !activeBook_->IsAddin() ? activeBook_ : FirstShownBook();
    // "CodeName.Macro": the macro of that sheet's code module, and nothing else.
    if (book && !m.qualifier.empty())
        for (long i = 1; i <= book->Worksheets().Count(); ++i) {
            Worksheet* ws = &book->Worksheets().Item(i);
            if (!EqualsNoCase(ws->CodeName(), m.qualifier)) continue;
            if (ws->CodeModule().empty()) return {};
            for (auto& [module, macros] : sheetMacros_) {
                if (!EqualsNoCase(module, ws->CodeModule())) continue;
                for (auto& [n, fn] : macros)
                    if (EqualsNoCase(n, m.name)) {
                        Worksheet* self = ws;
                        SheetMacro bound = fn; // the macro may re-register itself
                        return [self, bound](const qel::MacroArgs& args) {
                            return bound(*self, qel::PlainValues(args));
                        };
                    }
            }
            return {};
        }
    auto find = [&](std::string_view n) -> MacroWithArgs {
        for (auto& [k, fn] : macros_)
            if (EqualsNoCase(k, n)) return fn;
        return {};
    };
    MacroWithArgs fn = find(text);
    // A macro registered without its workbook answers for any workbook part.
    if (!fn && m.hasBook) fn = find(m.afterBook);
    return fn;
}

Variant Application::RunOnAction(Worksheet& sheet, const Shape& shape) {
    if (shape.OnAction->empty()) return Variant();
    std::string action = shape.OnAction; // the macro may change the shape
    MacroWithArgs fn = Resolve(&sheet.Parent(), action);
    if (!fn) NotFound(action);
    callers_.push_back(shape.Name());
    try {
        Variant result = fn({});
        callers_.pop_back();
        return result;
    } catch (...) {
        callers_.pop_back();
        throw;
    }
}

Variant Application::Caller() const {
    if (callers_.empty()) return qel::CellError{xlErrRef};
    return callers_.back();
}

// ---------------------------------------------------------------- events

void Application::AddEventHandler(ApplicationEvents* handler) {
    if (handler && std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end())
        handlers_.push_back(handler);
}

void Application::RemoveEventHandler(ApplicationEvents* handler) {
    handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end());
}

void Application::FireWorkbookOpen(Workbook& book) {
    if (!enableEvents_) return;
    Notify(handlers_, [&](ApplicationEvents& h) { h.WorkbookOpen(book); });
}

bool Application::FireWorkbookBeforeClose(Workbook& book) {
    bool cancel = false;
    if (enableEvents_) Notify(handlers_, [&](ApplicationEvents& h) { h.WorkbookBeforeClose(book, cancel); });
    return cancel;
}

void Application::FireSheetActivate(Worksheet& sheet) {
    if (!enableEvents_) return;
    Notify(handlers_, [&](ApplicationEvents& h) { h.SheetActivate(sheet); });
}

void Application::FireSheetChange(Worksheet& sheet, const Range& target) {
    if (!enableEvents_) return;
    Notify(handlers_, [&](ApplicationEvents& h) { h.SheetChange(sheet, target); });
}

void Application::FireSheetSelectionChange(Worksheet& sheet, const Range& target) {
    if (!enableEvents_) return;
    Notify(handlers_, [&](ApplicationEvents& h) { h.SheetSelectionChange(sheet, target); });
}

bool Application::FireSheetBeforeRightClick(Worksheet& sheet, const Range& target) {
    bool cancel = false;
    if (enableEvents_)
        Notify(handlers_, [&](ApplicationEvents& h) { h.SheetBeforeRightClick(sheet, target, cancel); });
    return cancel;
}

// ---------------------------------------------------------------- selection

Shape* Application::SelectedShape() {
    Worksheet& ws = ActiveSheet();
    const std::string& name = ws.Store().selectedObject;
    return name.empty() ? nullptr : ws.Shapes().Find(name);
}

ChartObject* Application::SelectedChartObject() {
    Worksheet& ws = ActiveSheet();
    const std::string& name = ws.Store().selectedObject;
    return name.empty() ? nullptr : ws.ChartObjects().Find(name);
}

std::string Application::SelectionTypeName() {
    if (Shape* s = SelectedShape()) {
        switch (s->Type()) {
        case msoTextBox:
            return "TextBox";
        case msoLine:
            return "Line";
        case msoPicture:
            return "Picture";
        default:
            // Rounded rectangles are rectangles with rounded corners; other
            // autoshapes are drawings.
            return s->AutoShapeType() == msoShapeRectangle || s->AutoShapeType() == msoShapeRoundedRectangle
                       ? "Rectangle"
                       : "Drawing";
        }
    }
    if (SelectedChartObject()) return "ChartObject";
    return "Range";
}

Range Application::Selection() {
    Worksheet& ws = ActiveSheet();
    if (SelectedShape() || SelectedChartObject()) qel::RaiseRuntime(qel::vb::TypeMismatch);
    return Range(ws, ws.Store().selection);
}

} // namespace qelxl
