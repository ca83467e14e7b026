/*
 * Checks what enumerators do when their collection grows, shrinks, is cleared or is destroyed in
 * the middle of a loop, and how error numbers map to HRESULT values. The helpers fill a
 * CSuperCollection with elements whose key equals their text, so results can be compared as plain
 * strings. Tests either let ForEach drive the enumerator or fetch single items through Next. An
 * enumerator from NewEnum blocks moves within its collection for as long as it or a clone lives,
 * so the point at which it is released matters in several tests.
 */
#include "TestHelpers.h"

#include "qelTavrinObjects3/CSuperCollection.h"
#include "qelTavrinObjects3/Enumerators.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace qelTavrinObjects3;
using testutil::ErrorOf;
using testutil::Items;

namespace {

// Appends to what is already there, so the keys must be new to the collection.
void FillKeys(CSuperCollection& c, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        c.Add(Element(k), k);
}

// One step of an enumerator: the text fetched, or nothing when none is left.
std::optional<std::string> Step(IEnumVARIANTReDef& e) {
    Element out;
    long got = -1;
    HRESULT hr = e.Next(1, &out, &got);
    // The end of the collection gives S_FALSE, which is 1 and passes; failure codes are negative.
    // The end is then recognised by a count of 0.
    EXPECT_GE(hr, 0);
    if (got == 0) return std::nullopt;
    return qel::CStr(out.Value());
}

// A collection of static lifetime outlives the per-thread registry at program
// exit; its destruction then must not touch the registry (caught by the
// sanitizer build at exit).
CSuperCollection gStaticCollection;

} // namespace

TEST(Enumerators, StaticCollectionWorksLikeAnyOther) {
    gStaticCollection.Add(Element("s"), "s");
    auto e = gStaticCollection.NewEnum();
    EXPECT_EQ(Step(*e), "s");
}

TEST(Enumerators, EachThreadHasItsOwnRegistry) {
    std::vector<std::string> seen;
    std::thread t([&] {
        CSuperCollection c;
        FillKeys(c, {"A", "B"});
        // The enumerator lives inside the ForEach temporary and is gone when the loop ends, so the
        // MoveItem after it succeeds.
        for (const Element& e : ForEach<>(c.NewEnum()))
            seen.push_back(qel::CStr(e.Value()));
        EXPECT_EQ(ErrorOf([&] { c.MoveItem(2, 1); }), 0);
    });
    // The join must come before seen is read, as nothing else orders the two threads.
    t.join();
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
}

TEST(Enumerators, EmptyCollectionVisitsNothing) {
    CSuperCollection c;
    int visits = 0;
    for (const Element& e : ForEach<>(c.NewEnum())) {
        (void)e;
        ++visits;
    }
    EXPECT_EQ(visits, 0);
    auto keys = c.Keys();
    EXPECT_EQ(keys->Count(), 0);
    EXPECT_FALSE(Step(*keys));
}

TEST(Enumerators, RemovalDuringForEach) {
    CSuperCollection c;
    FillKeys(c, {"A", "B", "C", "D", "E"});
    std::vector<std::string> seen;
    // The collection shrinks from A,B,C,D,E to A,B,D,E, then to B,D,E while the loop is on B, and
    // to B,E while it is on D. The loop goes by its current item and not by a fixed index: an
    // index would skip D once A is removed.
    for (const Element& e : ForEach<>(c.NewEnum())) {
        std::string v = qel::CStr(e.Value());
        seen.push_back(v);
        if (v == "A") c.Remove("C"); // ahead of the loop: never visited
        if (v == "B") c.Remove("A"); // behind the loop: no effect on the rest
        if (v == "D") c.Remove("D"); // the current item
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "D", "E"}));
    EXPECT_EQ(Items(c), "B,E");
}

TEST(Enumerators, AppendedItemsAreVisitedWhileTheLoopIsBehindThem) {
    CSuperCollection c;
    FillKeys(c, {"A", "B"});
    std::vector<std::string> seen;
    for (const Element& e : ForEach<>(c.NewEnum())) {
        std::string v = qel::CStr(e.Value());
        seen.push_back(v);
        if (v == "A") c.Add(Element("X"), "X");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "X"}));

    // Once the loop has fetched its last item, later appends are not seen.
    CSuperCollection d;
    FillKeys(d, {"A", "B"});
    seen.clear();
    for (const Element& e : ForEach<>(d.NewEnum())) {
        std::string v = qel::CStr(e.Value());
        seen.push_back(v);
        if (v == "B") d.Add(Element("Y"), "Y");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
}

TEST(Enumerators, LiveEnumeratorBlocksMoveItemUntilReleased) {
    CSuperCollection c;
    FillKeys(c, {"A", "B", "C"});
    auto e = c.NewEnum();
    // A clone counts as a live enumerator of its own, so releasing the original is not enough to
    // allow the move.
    auto clone = e->Clone();
    EXPECT_EQ(ErrorOf([&] { c.MoveItem(3, 1); }), kErrMoveInForEach);
    e.reset();
    EXPECT_EQ(ErrorOf([&] { c.MoveItem(3, 1); }), kErrMoveInForEach) << "the clone still lives";
    clone.reset();
    EXPECT_EQ(c.MoveItem(3, 1), 1);
    EXPECT_EQ(Items(c), "C,A,B");

    // Key lists do not count as live enumerators.
    auto keys = c.Keys();
    EXPECT_EQ(c.MoveItem(1, 3), 3);
}

TEST(Enumerators, AddBeforeDuringForEachStoresAtEndAndFails) {
    CSuperCollection c;
    FillKeys(c, {"A", "B"});
    long err = 0;
    for (const Element& e : ForEach<>(c.NewEnum())) {
        // An insert before a position is an append followed by a move. The append takes effect and
        // the move is refused, so the call raises and X is still stored, with its key, at position
        // 3.
        if (qel::CStr(e.Value()) == "A") err = ErrorOf([&] { c.Add(Element("X"), "X", InsertBefore, 1); });
    }
    EXPECT_EQ(err, kErrMoveInForEach);
    EXPECT_EQ(Items(c), "A,B,X");
    EXPECT_EQ(c.KeyExists("X"), 3);
}

TEST(Enumerators, KeyListYieldsOnceUntilReset) {
    CSuperCollection c;
    FillKeys(c, {"B", "A"});
    auto keys = c.Keys();
    EXPECT_EQ(keys->Count(), 2);
    std::vector<std::string> first, second, third;
    for (const Element& e : ForEach<>(keys->NewEnum()))
        first.push_back(e.As<cKey>()->Name());
    // Both loops share the list's own position: NewEnum on a key list does not start over, so the
    // second loop finds nothing until Reset. The keys come sorted, A before B, though B was added
    // first.
    for (const Element& e : ForEach<>(keys->NewEnum()))
        second.push_back(e.As<cKey>()->Name());
    keys->Reset();
    for (const Element& e : ForEach<>(keys->NewEnum()))
        third.push_back(e.As<cKey>()->Name());
    EXPECT_EQ(first, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(third, first);
}

TEST(Enumerators, NextFetchesSeveralAndReportsShortfall) {
    CSuperCollection c;
    FillKeys(c, {"A", "B"});
    auto e = c.NewEnum();
    Element out[3];
    long got = -1;
    EXPECT_EQ(e->Next(3, out, &got), S_FALSE);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(out[1].Value(), qel::Variant("B"));
    e->Reset();
    // The count pointer may be null. Two items are asked for and two are there, so the result is
    // S_OK.
    EXPECT_EQ(e->Next(2, out, nullptr), S_OK);
    e->Reset();
    e->Skip(1);
    EXPECT_EQ(Step(*e), "B");
    // The enumerator stands past two items, and 2 + 2147483647 does not fit a 32-bit number.
    EXPECT_EQ(ErrorOf([&] { e->Skip(2147483647); }), qel::vb::Overflow);
}

TEST(Enumerators, ClearDuringForEachFailsTheNextStepWithNine) {
    CSuperCollection c;
    FillKeys(c, {"A", "B", "C"});
    auto e = c.NewEnum();
    EXPECT_EQ(Step(*e), "A");
    c.Clear();
    Element out[2] = {Element("stale"), Element("stale")};
    long got = -1;
    // Clearing makes the next step fail with error 9, in contrast to a destroyed collection, where
    // the enumerator simply reports nothing left.
    EXPECT_EQ(e->Next(2, out, &got), ToHResult(qel::vb::SubscriptOutOfRange));
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(out[0] == Element("stale")) << "nothing fetched into the array";
    // A range-for raises the same error.
    auto f = c.NewEnum();
    FillKeys(c, {"Z"});
    EXPECT_EQ(Step(*f), std::nullopt) << "an enumerator made on the cleared collection sees nothing";
}

TEST(Enumerators, OutlivingTheCollectionReportsNothingLeft) {
    auto c = std::make_unique<CSuperCollection>();
    FillKeys(*c, {"A", "B"});
    auto e = c->NewEnum();
    auto keys = c->Keys();
    EXPECT_EQ(Step(*e), "A");
    c.reset();
    // A new collection may take the old address; it must not be taken for the old one.
    auto d = std::make_unique<CSuperCollection>();
    FillKeys(*d, {"X", "Y", "Z"});
    // The enumerator had fetched one item, so if it took the new collection for the old one it
    // would return "Y" here.
    EXPECT_EQ(Step(*e), std::nullopt);
    EXPECT_EQ(keys->Count(), 0);
    EXPECT_EQ(Step(*keys), std::nullopt);
    e.reset(); // releasing changes nothing in the new collection
    EXPECT_EQ(d->MoveItem(3, 1), 1);
}

TEST(Enumerators, HResultMapping) {
    struct Row {
        long number;
        std::uint32_t hr;
    };
    // Ordinary numbers go into the low word under 0x800A: 438 is 0x1B6 and gives 0x800A01B6. 0 and
    // 1 pass through unchanged.
    const Row rows[] = {{0, 0},
                        {1, 1},
                        {9, 0x800A0009u},
                        {438, 0x800A01B6u},
                        {457, 0x800A01C9u},
                        {kErrKeyNotFound, 0x80000501u},
                        {kErrNoPosition, 0x80000504u}};
    for (const Row& row : rows) {
        // HRESULT is signed and these codes have the top bit set, so the comparison is made on
        // unsigned values.
        EXPECT_EQ(static_cast<std::uint32_t>(ToHResult(row.number)), row.hr) << row.number;
        if (row.number > 1) {
            EXPECT_EQ(FromHResult(ToHResult(row.number)), row.number);
        }
    }
}
