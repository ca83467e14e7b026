#include "TestHelpers.h"

#include "failing_allocations.h"

#include "qelTavrinObjects3/CSuperCollection.h"
#include "qelTavrinObjects3/Enumerators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <vector>

using namespace qelTavrinObjects3;
using testutil::ErrorOf;
using testutil::Items;

namespace {

constexpr long kSubscript = qel::vb::SubscriptOutOfRange;

// A collection of texts, each stored under its own text as key.
void Fill(CSuperCollection& c, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        c.Add(Element(k), k);
}

struct Named : CObject, IKeyed {
    std::string key;
    void Key(const std::string& k) override { key = k; }
};

std::vector<std::pair<std::string, long>> KeyList(CSuperCollection& c) {
    std::vector<std::pair<std::string, long>> out;
    for (const Element& e : ForEach<>(c.Keys())) {
        auto k = e.As<cKey>();
        out.emplace_back(k->Name(), k->AssociatedIndex());
    }
    return out;
}

} // namespace

TEST(CSuperCollection, AddAtPositions) {
    struct Row {
        const char* name;
        long insert;
        long position;
        const char* order;
    };
    const Row rows[] = {
        {"before 1", InsertBefore, 1, "X,A,B"},
        {"before 2", InsertBefore, 2, "A,X,B"},
        {"after 1", InsertAfter, 1, "A,X,B"},
        {"after 2 (last)", InsertAfter, 2, "A,B,X"},
        {"first", InsertFirst, kNone, "X,A,B"},
        {"last", InsertLast, kNone, "A,B,X"},
        {"unknown mode acts as last", 9, kNone, "A,B,X"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSuperCollection c;
        Fill(c, {"A", "B"});
        c.Add(Element("X"), "X", row.insert, row.position);
        EXPECT_EQ(Items(c), row.order);
        // Every key still finds its item, at its new position.
        for (const char* k : {"A", "B", "X"}) {
            long p = c.KeyExists(k);
            ASSERT_NE(p, kNone) << k;
            EXPECT_EQ(c.Item(static_cast<double>(p)).Value(), qel::Variant(k));
            EXPECT_EQ(c.Item(k).Value(), qel::Variant(k));
            EXPECT_EQ(c.Key(p), k);
        }
    }
}

TEST(CSuperCollection, AddRefusals) {
    CSuperCollection c;
    Fill(c, {"A", "B"});
    EXPECT_EQ(ErrorOf([&] { c.Add(Element("X"), "X", InsertBefore, 3); }), kSubscript);
    EXPECT_EQ(ErrorOf([&] { c.Add(Element("X"), "X", InsertAfter, 0); }), kSubscript);
    EXPECT_EQ(ErrorOf([&] { c.Add(Element("X"), "X", InsertBefore); }), kErrNoPosition);
    EXPECT_EQ(ErrorOf([&] { c.Add(Element("X"), "X", InsertAfter); }), kErrNoPosition);
    EXPECT_EQ(ErrorOf([&] { c.Add(Element("again"), "A"); }), qel::vb::KeyAlreadyAssociated);
    EXPECT_EQ(Items(c), "A,B");
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.KeyExists("X"), kNone);
}

TEST(CSuperCollection, AddAfterBaseOfEmptyCollectionAppends) {
    CSuperCollection c;
    c.Add(Element("X"), "X", InsertAfter, 1);
    EXPECT_EQ(Items(c), "X");
    EXPECT_EQ(c.KeyExists("X"), 1);
}

TEST(CSuperCollection, ItemByNumberOrKey) {
    CSuperCollection c;
    for (const char* v : {"one", "two", "three", "four"})
        c.Add(Element(v), v);
    c.Add(Element("keyed two"), "2");
    struct Row {
        qel::Variant index;
        const char* expected;
    };
    const Row rows[] = {{2, "two"},   {2.5, "two"},       {3.5, "four"},
                        {1.5, "two"}, {"2", "keyed two"}, {"three", "three"}};
    for (const Row& row : rows)
        EXPECT_EQ(c.Item(row.index).Value(), qel::Variant(row.expected)) << qel::CStr(row.index);
}

TEST(CSuperCollection, ItemRemoveKeyErrors) {
    CSuperCollection empty;
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(ErrorOf([&] { empty.Item(1); }), kErrKeyNotFound);
    EXPECT_EQ(ErrorOf([&] { empty.Remove(1); }), kSubscript);
    EXPECT_EQ(ErrorOf([&] { empty.Key(1); }), kSubscript);
    empty.AllowItemAsignments(true);
    EXPECT_EQ(ErrorOf([&] { empty.Item(1, Element("x")); }), kSubscript);

    CSuperCollection c;
    Fill(c, {"A", "B"});
    EXPECT_EQ(ErrorOf([&] { c.Item(3); }), kErrKeyNotFound);
    EXPECT_EQ(ErrorOf([&] { c.Item(0); }), kErrKeyNotFound);
    EXPECT_EQ(ErrorOf([&] { c.Item("Z"); }), kErrKeyNotFound);
    EXPECT_EQ(ErrorOf([&] { c.Item(true); }), kErrInvalidDatatype);
    EXPECT_EQ(ErrorOf([&] { c.Item(qel::Variant()); }), kErrInvalidDatatype);
    EXPECT_EQ(ErrorOf([&] { c.Item(3e10); }), qel::vb::Overflow);
    EXPECT_EQ(ErrorOf([&] { c.Remove("Z"); }), kErrKeyNotFound);
    EXPECT_EQ(ErrorOf([&] { c.Remove(3); }), kSubscript);
    EXPECT_EQ(ErrorOf([&] { c.Remove(false); }), kErrInvalidDatatype);
    EXPECT_EQ(ErrorOf([&] { c.Key(3); }), kSubscript);
    EXPECT_EQ(ErrorOf([&] { c.Item(1, Element("x")); }), qel::vb::NotSupported);
    EXPECT_EQ(Items(c), "A,B");
}

TEST(CSuperCollection, ItemAssignment) {
    CSuperCollection c;
    Fill(c, {"A", "B"});
    c.AllowItemAsignments(true);
    c.Item("B", Element("b2"));
    c.Item(1, Element(7));
    EXPECT_EQ(c.Item(1).Value(), qel::Variant(7));
    EXPECT_EQ(c.Item(2).Value(), qel::Variant("b2"));
    EXPECT_EQ(ErrorOf([&] { c.Item(3, Element("x")); }), kErrKeyNotFound);
    EXPECT_EQ(ErrorOf([&] { c.Item("Z", Element("x")); }), kErrKeyNotFound);
    EXPECT_EQ(c.KeyExists("B"), 2);
}

TEST(CSuperCollection, RemoveRenumbersKeys) {
    CSuperCollection c;
    Fill(c, {"A", "B", "C", "D"});
    c.Remove("B");
    EXPECT_EQ(Items(c), "A,C,D");
    c.Remove(1);
    EXPECT_EQ(Items(c), "C,D");
    EXPECT_EQ(c.KeyExists("A"), kNone);
    EXPECT_EQ(c.KeyExists("C"), 1);
    EXPECT_EQ(c.KeyExists("D"), 2);
    c.Remove(2);
    c.Remove("C");
    EXPECT_EQ(c.Count(), 0);
    EXPECT_TRUE(KeyList(c).empty());
    // The emptied collection works as a fresh one.
    Fill(c, {"E"});
    EXPECT_EQ(Items(c), "E");
    EXPECT_EQ(c.KeyExists("E"), 1);
}

TEST(CSuperCollection, MoveItem) {
    struct Row {
        qel::Variant from, to;
        const char* order;
        long result;
    };
    const Row rows[] = {{3, 1, "C,A,B", 1},
                        {1, 3, "B,C,A", 3},
                        {"C", "A", "C,A,B", 1},
                        {2, 2, "A,B,C", 2},
                        {"A", 2, "B,A,C", 2}};
    for (const Row& row : rows) {
        CSuperCollection c;
        Fill(c, {"A", "B", "C"});
        EXPECT_EQ(c.MoveItem(row.from, row.to), row.result);
        EXPECT_EQ(Items(c), row.order);
        for (const char* k : {"A", "B", "C"})
            EXPECT_EQ(c.Item(static_cast<double>(c.KeyExists(k))).Value(), qel::Variant(k)) << row.order;
    }
    CSuperCollection c;
    Fill(c, {"A", "B", "C"});
    c.MoveItem(3, 1);
    EXPECT_EQ(c.KeyExists("A"), 2);
    EXPECT_EQ(c.KeyExists("B"), 3);
    EXPECT_EQ(ErrorOf([&] { c.MoveItem(4, 1); }), kSubscript);
    EXPECT_EQ(ErrorOf([&] { c.MoveItem("Z", 1); }), kErrKeyNotFound);
    EXPECT_EQ(ErrorOf([&] { c.MoveItem(1, true); }), kErrInvalidDatatype);
}

TEST(CSuperCollection, CompareModeDecidesCase) {
    CSuperCollection binary;
    Fill(binary, {"A", "a"});
    EXPECT_EQ(binary.Count(), 2);
    EXPECT_EQ(binary.Item("a").Value(), qel::Variant("a"));

    CSuperCollection text;
    text.CompareMode(1);
    text.Add(Element("upper"), "A");
    EXPECT_EQ(ErrorOf([&] { text.Add(Element("lower"), "a"); }), qel::vb::KeyAlreadyAssociated);
    EXPECT_EQ(text.Item("a").Value(), qel::Variant("upper"));
    // Case-insensitive beyond ASCII as well.
    text.Add(Element("umlaut"), "\xC3\x84rger");
    EXPECT_EQ(text.Item("\xC3\xA4RGER").Value(), qel::Variant("umlaut"));

    EXPECT_EQ(ErrorOf([&] { text.CompareMode(0); }), kErrAlreadyInitialized);
    CSuperCollection fresh;
    EXPECT_EQ(ErrorOf([&] { fresh.CompareMode(2); }), kSubscript);
    EXPECT_EQ(fresh.CompareMode(), 0);
}

TEST(CSuperCollection, BinaryKeysSortByUtf16CodeUnits) {
    // U+1F600 (a surrogate pair in UTF-16) sorts before U+FF21 by code units,
    // though after it by code points.
    CSuperCollection c;
    c.Add(Element("fullwidth"), "\xEF\xBC\xA1");
    c.Add(Element("emoji"), "\xF0\x9F\x98\x80");
    c.Add(Element("ascii"), "Z");
    auto keys = KeyList(c);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].first, "Z");
    EXPECT_EQ(keys[1].first, "\xF0\x9F\x98\x80");
    EXPECT_EQ(keys[2].first, "\xEF\xBC\xA1");
}

TEST(CSuperCollection, BaseIndex) {
    CSuperCollection c;
    c.BaseIndex(0);
    c.Add(Element("first"), "f");
    EXPECT_EQ(c.Item(0).Value(), qel::Variant("first"));
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.KeyExists("f"), 0);
    EXPECT_EQ(ErrorOf([&] { c.BaseIndex(1); }), kErrAlreadyInitialized);
    c.Clear();
    EXPECT_EQ(c.BaseIndex(), 0);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.KeyExists("f"), kNone);
}

TEST(CSuperCollection, ChangeKeyKeepsIndexSorted) {
    CSuperCollection c;
    std::vector<std::shared_ptr<Named>> objs;
    for (const char* k : {"A", "C", "E"}) {
        objs.push_back(std::make_shared<Named>());
        c.Add(Element(objs.back()), k);
    }
    c.ChangeKey("A", "D");
    EXPECT_EQ(objs[0]->key, "D");
    EXPECT_EQ(c.KeyExists("A"), kNone);
    EXPECT_EQ(c.KeyExists("C"), 2);
    EXPECT_EQ(c.KeyExists("D"), 1);
    EXPECT_EQ(c.KeyExists("E"), 3);
    EXPECT_EQ(c.Key(1), "D");
    auto keys = KeyList(c);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], (std::pair<std::string, long>{"C", 2}));
    EXPECT_EQ(keys[1], (std::pair<std::string, long>{"D", 1}));
    EXPECT_EQ(keys[2], (std::pair<std::string, long>{"E", 3}));

    // To the empty text: the item loses its key, the others stay findable.
    c.ChangeKey("C", "");
    EXPECT_EQ(objs[1]->key, "");
    EXPECT_EQ(c.Key(2), "");
    EXPECT_EQ(c.KeyExists("D"), 1);
    EXPECT_EQ(c.KeyExists("E"), 3);
    EXPECT_EQ(KeyList(c).size(), 2u);

    EXPECT_EQ(ErrorOf([&] { c.ChangeKey("D", "E"); }), qel::vb::KeyAlreadyAssociated);
    EXPECT_EQ(ErrorOf([&] { c.ChangeKey("Q", "R"); }), kErrKeyNotFound);
    EXPECT_EQ(c.KeyExists("D"), 1);
}

TEST(CSuperCollection, ChangeKeyOfAPlainValueIsRefusedAndChangesNothing) {
    CSuperCollection c;
    Fill(c, {"A", "B"});
    EXPECT_EQ(ErrorOf([&] { c.ChangeKey("A", "Z"); }), qel::vb::NotSupported);
    EXPECT_EQ(c.KeyExists("A"), 1);
    EXPECT_EQ(c.KeyExists("Z"), kNone);
    EXPECT_EQ(c.Key(1), "A");
}

TEST(CSuperCollection, ChangeKeyForIndex) {
    CSuperCollection c;
    auto a = std::make_shared<Named>(), b = std::make_shared<Named>();
    c.Add(Element(a), "A");
    c.Add(Element(b)); // no key
    c.ChangeKeyForIndex("2", "B");
    EXPECT_EQ(b->key, "B");
    EXPECT_EQ(c.KeyExists("B"), 2);
    c.ChangeKeyForIndex("1", "Z");
    EXPECT_EQ(c.KeyExists("Z"), 1);
    EXPECT_EQ(c.KeyExists("A"), kNone);
    auto keys = KeyList(c);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].first, "B");
    EXPECT_EQ(keys[1].first, "Z");
    c.ChangeKeyForIndex("7", "Q"); // out of range: silently nothing
    EXPECT_EQ(c.KeyExists("Q"), kNone);
    EXPECT_EQ(ErrorOf([&] { c.ChangeKeyForIndex("1", "B"); }), qel::vb::KeyAlreadyAssociated);
    EXPECT_EQ(ErrorOf([&] { c.ChangeKeyForIndex("x", "Q"); }), qel::vb::TypeMismatch);
    CSuperCollection empty;
    EXPECT_EQ(ErrorOf([&] { empty.ChangeKeyForIndex("1", "Q"); }), kSubscript);
}

// Random operations against a plain list model: order, keys and key
// positions must agree after every step.
TEST(CSuperCollection, AgreesWithAListModelUnderRandomEdits) {
    std::mt19937 rng(20261213);
    CSuperCollection c;
    std::vector<std::pair<std::string, std::string>> model; // (value, key)
    int serial = 0;
    for (int step = 0; step < 3000; ++step) {
        long n = static_cast<long>(model.size());
        int op = std::uniform_int_distribution<int>(0, 9)(rng);
        if (op <= 4 || n == 0) {
            std::string v = "v" + std::to_string(serial++);
            std::string k = (rng() % 4 == 0) ? "" : "k" + std::to_string(rng() % 400);
            bool dup =
                !k.empty() && std::any_of(model.begin(), model.end(), [&](auto& m) { return m.second == k; });
            long mode = std::uniform_int_distribution<long>(1, 4)(rng);
            long pos = (mode <= 2 && n > 0) ? std::uniform_int_distribution<long>(1, n)(rng) : kNone;
            if (mode <= 2 && n == 0) mode = 4;
            long err = ErrorOf([&] { c.Add(Element(v), k, mode, pos); });
            if (dup) {
                ASSERT_EQ(err, qel::vb::KeyAlreadyAssociated);
                continue;
            }
            ASSERT_EQ(err, 0);
            long at = mode == 1 ? pos - 1 : mode == 2 ? pos : mode == 3 ? 0 : n;
            model.insert(model.begin() + at, {v, k});
        } else if (op <= 6) {
            long p = std::uniform_int_distribution<long>(1, n)(rng);
            if (!model[static_cast<size_t>(p - 1)].second.empty() && rng() % 2)
                c.Remove(model[static_cast<size_t>(p - 1)].second);
            else
                c.Remove(static_cast<double>(p));
            model.erase(model.begin() + (p - 1));
        } else {
            long from = std::uniform_int_distribution<long>(1, n)(rng);
            long to = std::uniform_int_distribution<long>(1, n)(rng);
            ASSERT_EQ(c.MoveItem(static_cast<double>(from), static_cast<double>(to)), to);
            auto item = model[static_cast<size_t>(from - 1)];
            model.erase(model.begin() + (from - 1));
            model.insert(model.begin() + (to - 1), item);
        }
        ASSERT_EQ(c.Count(), static_cast<long>(model.size()));
        if (step % 50 == 0 || step > 2950) {
            std::vector<std::string> sortedKeys;
            for (long p = 1; p <= c.Count(); ++p) {
                ASSERT_EQ(c.Item(static_cast<double>(p)).Value(),
                          qel::Variant(model[static_cast<size_t>(p - 1)].first));
                ASSERT_EQ(c.Key(p), model[static_cast<size_t>(p - 1)].second);
                if (!model[static_cast<size_t>(p - 1)].second.empty()) {
                    ASSERT_EQ(c.KeyExists(model[static_cast<size_t>(p - 1)].second), p);
                    sortedKeys.push_back(model[static_cast<size_t>(p - 1)].second);
                }
            }
            std::sort(sortedKeys.begin(), sortedKeys.end());
            auto keys = KeyList(c);
            ASSERT_EQ(keys.size(), sortedKeys.size());
            for (size_t i = 0; i < keys.size(); ++i)
                ASSERT_EQ(keys[i].first, sortedKeys[i]);
        }
    }
}


namespace {

// Collections copy their elements as they grow and as they are listed: a copy
// whose text finds no memory throws and leaves the element it copied whole.
TEST(Element, ACopyThatFindsNoMemoryThrowsAndLeavesTheOriginal) {
    const std::string long_text(200, 'x');
    const std::vector<Element> list{Element(long_text), Element(1.0), Element(long_text)};
    for (long failAt : {1L, 2L, 3L}) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        bool failed = false;
        {
            qel::testing::AllocationCount count(failAt);
            try {
                const Element one(list[0]);
                const std::vector<Element> copy(list);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(list[0].Value().AsString(), long_text);
        EXPECT_EQ(list[2].Value().AsString(), long_text);
    }
}

} // namespace
