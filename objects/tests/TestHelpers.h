// Small helpers shared by the object-model tests.
#pragma once

#include "qel/error.h"
#include "qel/xml.h"
#include "qelTavrinObjects3/CSuperCollection.h"
#include "qelTavrinObjects3/Enumerators.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace testutil {

// The error number that `f` raises, or 0 when it raises none.
inline long ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const qel::Error& e) {
        return e.Number();
    }
    return 0;
}

// The items of a collection of texts, in position order, joined by commas.
inline std::string Items(const qelTavrinObjects3::CSuperCollection& c) {
    std::string s;
    for (long p = c.BaseIndex(); p < c.BaseIndex() + c.Count(); ++p) {
        if (!s.empty()) s += ",";
        s += qel::CStr(c.Item(static_cast<double>(p)).Value());
    }
    return s;
}

inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void Spit(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Writes one object under `section` into a new document saved at `path`.
inline void SaveObject(qelXML3::IXMLPropertyBag& object, const std::string& section,
                       const std::string& path) {
    qelXML3::XMLDocument doc;
    doc.WriteObject(object, section);
    bool ok = false;
    doc.Save(path, ok);
    ASSERT_TRUE(ok) << path;
}

// A fresh folder per test, removed afterwards.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("qel_objects_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

} // namespace testutil
