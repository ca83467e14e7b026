// Files that must not open, and saves that must not happen halfway: each
// refusal names what is wrong, leaves the open workbooks as they were and
// leaves no workbook behind; a failed save keeps the previous file and the
// workbook unsaved.
#include "books.h"

#include "qel/error.h"
#include "qel/xlsx/xlsx.h"

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using namespace qelxl;
namespace xl = qel::xlsx;

std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A small workbook of ours, as bytes.
std::string GoodFile() {
    static const std::string good = [] {
        Application app;
        Workbook& book = app.Workbooks().Add();
        book.Worksheets().Item(1).Range("A1").SetValue(1.0);
        std::string path = xlsxtest::ArtefactDir() + "/good-" + std::to_string(::getpid()) + ".xlsx";
        xl::saveWorkbook(book, path);
        std::string bytes = FileBytes(path);
        std::filesystem::remove(path);
        return bytes;
    }();
    return good;
}

// A package of the given parts, written by minizip; a part may be a run of
// `repeat` copies of its text.
struct MadePart {
    std::string name, data;
    size_t repeat = 1;
};
std::string Package(const std::vector<MadePart>& parts, int level = 6) {
    // Tests run side by side: each writes its own file.
    std::string path = xlsxtest::ArtefactDir() + "/made-" + std::to_string(::getpid()) + ".zip";
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const MadePart& p : parts) {
        zipOpenNewFileInZip64(z, p.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level,
                              1);
        for (size_t i = 0; i < p.repeat; ++i)
            zipWriteInFileInZip(z, p.data.data(), static_cast<unsigned>(p.data.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
    std::string bytes = FileBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

const char* kTypes =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
const char* kRootRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
    "Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
const char* kBook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships\"><sheets><sheet name=\"S\" "
                    "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char* kBookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
    "Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/></Relationships>";

std::string WithSheet(const std::string& sheetXml) {
    return Package({{"[Content_Types].xml", kTypes},
                    {"_rels/.rels", kRootRels},
                    {"xl/workbook.xml", kBook},
                    {"xl/_rels/workbook.xml.rels", kBookRels},
                    {"xl/worksheets/sheet1.xml", sheetXml}});
}

std::string Sheet(const std::string& data) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           data + "</sheetData></worksheet>";
}

// The package with the size its table of contents declares for `part`
// (unpacked) set to `size`.
std::string Declared(std::string bytes, const std::string& part, std::uint32_t size) {
    static constexpr char kCentral[] = "PK\x01\x02";
    for (size_t at = bytes.find(kCentral, 0, 4); at != std::string::npos;
         at = bytes.find(kCentral, at + 4, 4)) {
        auto u16 = [&](size_t o) {
            return static_cast<size_t>(static_cast<unsigned char>(bytes[at + o]) |
                                       static_cast<unsigned char>(bytes[at + o + 1]) << 8);
        };
        if (bytes.compare(at + 46, u16(28), part) != 0) continue;
        for (int k = 0; k < 4; ++k)
            bytes[at + 24 + static_cast<size_t>(k)] = static_cast<char>((size >> (8 * k)) & 0xFF);
    }
    return bytes;
}

struct BadFile {
    const char* name;
    std::string (*bytes)();
    long error;
    const char* mentions; // a word the description must hold
    xl::Limits limits = {};
};

const BadFile kBadFiles[] = {
    {"NotAZip", [] { return std::string("This is a text file, not a workbook.\n"); }, xl::kNotAPackage,
     "zip"},
    {"Empty", [] { return std::string(); }, xl::kNotAPackage, "package"},
    {"Truncated", [] { return GoodFile().substr(0, GoodFile().size() / 2); }, xl::kDamaged, "truncated"},
    {"BadXmlPart",
     [] { return WithSheet("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"></row></worksheet>"); },
     xl::kBadXml, "xl/worksheets/sheet1.xml"},
    {"CellBeyondTheLastColumn",
     [] { return WithSheet(Sheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")); }, xl::kBeyondSheet,
     "XFE1"},
    {"RowBeyondTheLastRow", [] { return WithSheet(Sheet("<row r=\"1048577\"><c><v>1</v></c></row>")); },
     xl::kBeyondSheet, "1048577"},
    {"NoWorkbookPart",
     [] {
         return Package({{"[Content_Types].xml", kTypes}, {"_rels/.rels", kRootRels}});
     },
     xl::kMissingPart, "workbook"},
    {"SizeBomb",
     [] {
         // 96 MB of blanks pack into about 100 kB; the reader here allows
         // parts of 64 MB (the default is 1 GB).
         return Package({{"[Content_Types].xml", kTypes},
                         {"_rels/.rels", kRootRels},
                         {"xl/workbook.xml", kBook},
                         {"xl/_rels/workbook.xml.rels", kBookRels},
                         {"xl/worksheets/sheet1.xml", std::string(1 << 20, ' '), 96}},
                        9);
     },
     xl::kTooLarge, "xl/worksheets/sheet1.xml", xl::Limits{10000, 64u << 20, 128u << 20}},
    {"DeepNesting",
     [] {
         // 30,000 elements inside one another in a kept element: a file of
         // under 2 kB that a reader walking it recursively runs out of stack on.
         std::string deep;
         for (int i = 0; i < 30000; ++i)
             deep += "<a>";
         for (int i = 0; i < 30000; ++i)
             deep += "</a>";
         return WithSheet(
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/>"
             "<extLst><ext uri=\"x\">" +
             deep + "</ext></extLst></worksheet>");
     },
     xl::kTooDeep, "deeper than the reader allows"},
    {"EncryptedWithAPassword",
     [] {
         // A compound file holding an encrypted package, as programs write one.
         std::string cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
         cfb.resize(512, '\0');
         for (char c : std::string("EncryptedPackage")) {
             cfb += c;
             cfb += '\0';
         }
         cfb.resize(1536, '\0');
         return cfb;
     },
     xl::kEncrypted, "encrypted with a password"},
    {"OlderBinaryWorkbook",
     [] {
         std::string cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
         cfb.resize(1536, '\0');
         return cfb;
     },
     xl::kNotAPackage, "older binary workbook"},
    {"CellReferenceDigitsFirst",
     [] { return WithSheet(Sheet("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>")); }, xl::kDamaged,
     "malformed cell reference \"1A\""},
    // The reader's error raised inside the XML parser's callback on an empty
    // element that declares a namespace: the parser's bindings were lost.
    {"CellReferenceMalformedOnAnElementDeclaringANamespace",
     [] { return WithSheet(Sheet("<row r=\"1\"><c r=\"1A\" xmlns:x=\"urn:x\"/></row>")); }, xl::kDamaged,
     "malformed cell reference \"1A\""},
    {"CellReferenceRowZero", [] { return WithSheet(Sheet("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>")); },
     xl::kDamaged, "malformed cell reference \"A0\""},
    {"CellReferenceEmpty", [] { return WithSheet(Sheet("<row r=\"1\"><c r=\"\"><v>1</v></c></row>")); },
     xl::kDamaged, "malformed cell reference \"\""},
    {"RowNumberNoNumber", [] { return WithSheet(Sheet("<row r=\"x1\"><c><v>1</v></c></row>")); },
     xl::kDamaged, "malformed row number \"x1\""},
    {"PartLongerThanItSays",
     [] {
         // The package says the sheet unpacks to 200 bytes; it holds 96 kB.
         std::string bytes = WithSheet(Sheet(std::string(98304, ' ')));
         return Declared(bytes, "xl/worksheets/sheet1.xml", 200);
     },
     xl::kDamaged, "holds more than it declares"},
    // An array formula's block is built as a grid of its size: a hundred
    // bytes asking for every cell of the sheet.
    {"ArrayFormulaOverTheWholeSheet",
     [] {
         return WithSheet(
             Sheet("<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:XFD1048576\">1</f></c></row>"));
     },
     xl::kTooLarge, "array formulas over more than 4194304 cells"},
    {"ArrayFormulasTogetherOverTooManyCells",
     [] {
         return WithSheet(
             Sheet("<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:XFD160\">1</f></c></row>"
                   "<row r=\"161\"><c r=\"A161\"><f t=\"array\" ref=\"A161:XFD320\">2</f></c></row>"));
     },
     xl::kTooLarge, "array formulas over more than 4194304 cells"},
    {"EntryBomb",
     [] {
         std::vector<MadePart> parts;
         for (int i = 0; i < 10001; ++i)
             parts.push_back({"x/" + std::to_string(i), ""});
         return Package(parts, 0);
     },
     xl::kTooLarge, "entries"},
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreRefusedByNameAndLeaveTheOpenWorkbooksAlone) {
    const BadFile& c = GetParam();
    Application app;
    Workbook& first = app.Workbooks().Add();
    Workbook& second = app.Workbooks().Add();
    first.Activate();
    first.Worksheets().Item(1).Range("A1").SetValue("mine");
    first.SetSaved(true);
    long sheetsInNew = app.SheetsInNewWorkbook();
    try {
        xl::openWorkbookFromBytes(app, c.bytes(), "bad.xlsx", nullptr, c.limits);
        FAIL() << "opened";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), c.error) << e.Description();
        EXPECT_EQ(e.Source(), xl::kErrorSource);
        EXPECT_EQ(e.Description().rfind("bad.xlsx cannot be opened: ", 0), 0u) << e.Description();
        EXPECT_NE(e.Description().find(c.mentions), std::string::npos) << e.Description();
    }
    EXPECT_EQ(app.Workbooks().Count(), 2);
    EXPECT_EQ(&app.ActiveWorkbook(), &first);
    EXPECT_EQ(app.Workbooks().Find("bad.xlsx"), nullptr);
    EXPECT_TRUE(first.Saved());
    EXPECT_EQ(first.Worksheets().Item(1).Range("A1").Value(), Variant("mine"));
    EXPECT_EQ(second.Worksheets().Count(), 3);
    EXPECT_EQ(app.SheetsInNewWorkbook(), sheetsInNew);
    EXPECT_TRUE(app.EnableEvents());
    EXPECT_TRUE(app.DisplayAlerts());
}

INSTANTIATE_TEST_SUITE_P(Open, BadFiles, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& i) {
                             return std::string(i.param.name);
                         });

TEST(BadFiles, AMissingFileIsNamed) {
    Application app;
    try {
        xl::openWorkbook(app, xlsxtest::ArtefactDir() + "/no such file.xlsx");
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), xl::kFileNotFound);
        EXPECT_NE(e.Description().find("no such file.xlsx"), std::string::npos);
    }
    EXPECT_EQ(app.Workbooks().Count(), 0);
}

TEST(BadFiles, ADamagedFileIsNamedByItsFileName) {
    const std::string file = xlsxtest::ArtefactDir() + "/kettle.xlsx";
    std::ofstream(file, std::ios::binary) << GoodFile().substr(0, GoodFile().size() / 2);
    Application app;
    try {
        xl::openWorkbook(app, file);
        FAIL() << "opened";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), xl::kDamaged);
        EXPECT_EQ(e.Description(), "kettle.xlsx cannot be opened: the workbook package is truncated or damaged "
                                   "(its table of contents cannot be read)");
    }
    std::filesystem::remove(file);
}

// A failed save: the previous file stays byte for byte, the workbook stays
// unsaved, no temporary file remains.
class FailedSave : public ::testing::Test {
protected:
    void SetUp() override {
        dir = xlsxtest::ArtefactDir() + "/failed-save-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        target = dir + "/book.xlsx";
        book.Worksheets().Item(1).Range("A1").SetValue("first version");
        xl::saveWorkbook(book, target);
        before = FileBytes(target);
        // A change too big for what the failure leaves room for.
        for (long r = 1; r <= 20000; ++r)
            book.Worksheets().Item(1).Cells(r, 2).SetValue("row " + std::to_string(r) +
                                                           " of a much longer text");
        ASSERT_FALSE(book.Saved());
    }
    void ExpectNothingChanged(const qel::Error& e) {
        EXPECT_EQ(e.Number(), xl::kCannotWrite) << e.Description();
        EXPECT_EQ(FileBytes(target), before);
        EXPECT_FALSE(book.Saved());
        size_t files = 0;
        for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir))
            ++files;
        EXPECT_EQ(files, 1u) << "a temporary file remains";
    }
    Application app;
    Workbook& book = app.Workbooks().Add();
    std::string dir, target, before;
};

TEST_F(FailedSave, IntoAMissingFolder) {
    try {
        xl::saveWorkbook(book, dir + "/missing/book.xlsx");
        FAIL();
    } catch (const qel::Error& e) {
        ExpectNothingChanged(e);
    }
}

// The process may write no file larger than 20 kB: the disk is full
// partway through the package, and the system says why (here "File too
// large", as a full disk says "No space left on device").
std::optional<qel::Error> SaveOnAFullDisk(Workbook& book, const std::string& target, rlim_t room = 20000) {
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    rlimit saved{}, small{};
    if (::sigaction(SIGXFSZ, &ignore, &old) != 0 || ::getrlimit(RLIMIT_FSIZE, &saved) != 0) return std::nullopt;
    small = saved;
    small.rlim_cur = room;
    std::optional<qel::Error> error;
    if (::setrlimit(RLIMIT_FSIZE, &small) == 0) {
        try {
            xl::saveWorkbook(book, target);
        } catch (const qel::Error& e) {
            error = e;
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
    }
    ::sigaction(SIGXFSZ, &old, nullptr);
    return error;
}

TEST_F(FailedSave, OnAFullDisk) {
    std::optional<qel::Error> e = SaveOnAFullDisk(book, target);
    ASSERT_TRUE(e) << "saved";
    ExpectNothingChanged(*e);
    EXPECT_EQ(e->Description(), "Cannot write the file \"" + target + "\": " + std::strerror(EFBIG) +
                                    "; the previous file is unchanged");
}

// A small package: its parts wait in the file's buffer, and the disk turns
// out full when the writer goes back to complete a part's header.
TEST_F(FailedSave, OnADiskFullAfterAFewBytes) {
    Application other;
    Workbook& small = other.Workbooks().Add();
    small.Worksheets().Item(1).Range("A1").SetValue("small");
    const std::string fresh = dir + "/small.xlsx";
    std::optional<qel::Error> e = SaveOnAFullDisk(small, fresh, 100);
    ASSERT_TRUE(e) << "saved";
    EXPECT_EQ(e->Description(), "Cannot write the file \"" + fresh + "\": " + std::strerror(EFBIG));
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(FailedSave, OnAFullDiskAsANewFile) {
    const std::string fresh = dir + "/new.xlsx";
    std::optional<qel::Error> e = SaveOnAFullDisk(book, fresh);
    ASSERT_TRUE(e) << "saved";
    ExpectNothingChanged(*e);
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(e->Description(), "Cannot write the file \"" + fresh + "\": " + std::strerror(EFBIG));
}

} // namespace
