// The error trail: which line each procedure that passes an error on adds.
#include "qel/trail.h"
#include "qel/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The lines of the raising statements below, for the expectations.
long g_raisedAt = 0;

// Marks no step, so its trail line carries the line of the raising statement itself.
void RaiseHere() {
    qel::Trail trail("qeltest.m_Inner.RaiseHere");
    try {
        // The raising statement must stay on the very next line: anything put between the two
        // makes the expected line wrong.
        g_raisedAt = __LINE__ + 1;
        qel::Raise(1001, "qeltest", "bad");
    } catch (...) {
        trail.PassOn();
    }
}

void DivideHere() {
    qel::Trail trail("qeltest.m_Inner.DivideHere");
    try {
        // The line expected is that of the call written here, not one inside CheckedDivide, so the
        // call has to follow directly.
        g_raisedAt = __LINE__ + 1;
        (void)qel::CheckedDivide(1.0, 0.0);
    } catch (...) {
        trail.PassOn();
    }
}

// Has no trail, so it adds no line of its own; the line noted here turns up in the entry of the
// procedure that called it, as Middle shows.
void RaiseBare() {
    g_raisedAt = __LINE__ + 1;
    qel::Raise(13, "src", "x");
}

void ThrowForeign() {
    qel::Trail trail("qeltest.m_Inner.ThrowForeign");
    try {
        throw std::out_of_range("index");
    } catch (...) {
        // PassOn is given nothing and works from the exception being handled. What leaves here is
        // a qel::Error, though a std::out_of_range came in.
        trail.PassOn();
    }
}

// Passes on what `inner` raises, marking no steps.
void Middle(const std::function<void()>& inner) {
    // The name comes in two parts, which the trail joins to "qeltest.m_Middle.Middle".
    qel::Trail trail("qeltest.m_Middle.", "Middle");
    try {
        inner();
    } catch (...) {
        trail.PassOn();
    }
}

// Passes on with its steps marked; the second one calls `inner`.
void Outer(const std::function<void()>& inner, qel::TrailForm form) {
    qel::Trail trail("qeltest.c_Outer.Run", form);
    try {
        trail.Step(1);
        // The last step marked before the error is the one reported: with `inner` raising, that is
        // 2, and Step(3) is not reached.
        trail.Step(2);
        inner();
        trail.Step(3);
    } catch (...) {
        trail.PassOn();
    }
}

// The text one procedure adds to the error's source. It begins with its own line break, so entries
// are simply put one after another.
std::string Line(const std::string& procedure, long line) {
    return "\r\nin " + procedure + " at line " + std::to_string(line);
}

TEST(Trail, EachProcedureAddsItsLineInnermostFirst) {
    struct Case {
        const char* name;
        std::function<void()> run;
        long number;
        // A function, because `g_raisedAt` is set only by `run`: a text built along with the table
        // would hold the value from before it.
        std::function<std::string()> source; // evaluated after the run
    };
    const Case cases[] = {
        {"raised in the procedure: the raising statement's line", RaiseHere, 1001,
         [] { return "qeltest" + Line("qeltest.m_Inner.RaiseHere", g_raisedAt); }},
        {"checked arithmetic: the calling statement's line", DivideHere, qel::vb::DivisionByZero,
         [] { return Line("qeltest.m_Inner.DivideHere", g_raisedAt); }},
        {"a foreign exception has no line", ThrowForeign, qel::vb::InvalidProcedureCall,
         [] { return Line("qeltest.m_Inner.ThrowForeign", 0); }},
        {"passed through: 0 without steps, the step with them", [] { Outer([] { Middle(RaiseHere); }, {}); },
         1001,
         [] {
             // Read from the inside out: RaiseHere gives its raising line, Middle has neither a
             // step nor a raising line of its own and gives 0, Outer gives its step 2.
             return "qeltest" + Line("qeltest.m_Inner.RaiseHere", g_raisedAt) +
                    Line("qeltest.m_Middle.Middle", 0) + Line("qeltest.c_Outer.Run", 2);
         }},
        {"raised by a helper without a trail of its own", [] { Middle(RaiseBare); }, 13,
         [] { return "src" + Line("qeltest.m_Middle.Middle", g_raisedAt); }},
        {"raised in another source file: no line", [] { Middle([] { (void)qel::CDbl(qel::Variant("x")); }); },
         qel::vb::TypeMismatch, [] { return Line("qeltest.m_Middle.Middle", 0); }},
        {"the blank before \"in\"", [] { Outer(ThrowForeign, qel::TrailForm::BlankBeforeIn); },
         qel::vb::InvalidProcedureCall,
         [] { return Line("qeltest.m_Inner.ThrowForeign", 0) + "\r\n in qeltest.c_Outer.Run at line 2"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            // ADD_FAILURE, unlike FAIL, does not leave the function, so the remaining cases still
            // run.
            ADD_FAILURE() << "no error";
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), c.number);
            EXPECT_EQ(e.Source(), c.source());
        }
    }
}

TEST(Trail, CaughtKeepsTheErrorForAHandlerThatReportsIt) {
    qel::Trail trail("qeltest.c_Entry.Optimize");
    trail.Step(4);
    try {
        qel::Raise(18, "qeltest", "User interrupt occurred");
    } catch (...) {
        // Caught hands the error over with this procedure's line already added, where PassOn would
        // throw it on. The step marked, 4, is reported in place of the line of the Raise.
        const qel::Error e = trail.Caught();
        EXPECT_EQ(e.Number(), 18);
        EXPECT_EQ(e.Description(), "User interrupt occurred");
        EXPECT_EQ(e.Source(), "qeltest" + Line("qeltest.c_Entry.Optimize", 4));
    }
}

TEST(Trail, NamedHelpersDropErrorsOnPurpose) {
    int after = 0;
    // An error let through would end the test here, before `after` is raised to 1.
    qel::ResumeNext([] { qel::RaiseRuntime(qel::vb::Overflow); });
    ++after;
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(qel::Succeeds([] {}));
    EXPECT_FALSE(qel::Succeeds([] { qel::RaiseRuntime(qel::vb::TypeMismatch); }));
    EXPECT_FALSE(qel::Succeeds([] { throw std::bad_alloc(); }));
}

// Memory running out that code carries on from is noted by the innermost
// hold living then, and only by it; other errors dropped are not.
TEST(Trail, MemoryRunningOutDroppedIsNotedWhereHeld) {
    // Each drop is paired with whether it must be noted. Out of memory counts both as
    // std::bad_alloc and as the runtime error raised by number; an overflow or another exception
    // does not.
    const std::vector<std::pair<std::function<void()>, bool>> drops = {
        {[] { qel::ResumeNext([] { throw std::bad_alloc(); }); }, true},
        {[] { qel::ResumeNext([] { qel::RaiseRuntime(qel::vb::OutOfMemory); }); }, true},
        {[] { (void)qel::Succeeds([] { throw std::bad_alloc(); }); }, true},
        {[] { qel::ResumeNext([] { qel::RaiseRuntime(qel::vb::Overflow); }); }, false},
        {[] { qel::ResumeNext([] { throw std::runtime_error("other"); }); }, false},
    };
    for (size_t i = 0; i < drops.size(); ++i) {
        SCOPED_TRACE("drop " + std::to_string(i));
        // Made anew for each drop, so that nothing noted for one carries over to the next.
        qel::OutOfMemoryHeld outer;
        {
            qel::OutOfMemoryHeld inner;
            drops[i].first();
            EXPECT_EQ(inner.Met(), drops[i].second);
        }
        EXPECT_FALSE(outer.Met());
        // With `inner` gone, `outer` is the innermost hold, and the same drop must now be noted
        // there.
        drops[i].first();
        EXPECT_EQ(outer.Met(), drops[i].second);
    }
    // With none held, nothing is noted.
    EXPECT_FALSE(qel::OutOfMemoryHeld::Note(qel::Error(qel::vb::OutOfMemory, "qeltest", "Out of memory")));
}

} // namespace
