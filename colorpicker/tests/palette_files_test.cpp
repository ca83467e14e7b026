// Palette files: each format written and read back, the readers' rules, and
// files that are truncated or lie about their counts.
#include "qelSwatchbox3/Palettes.h"

#include "qel/error.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include "qel_test_paths.h"

using namespace qelSwatchbox3;
using qelSwatchbox3::test::ErrorNumber;
namespace fs = std::filesystem;

namespace {

// Gives each test its own directory under the system's temporary one, named after the running
// test, so that tests run side by side do not share files. It is removed with its content
// afterwards.
class PaletteFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qel_swatch_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is returned. Binary mode keeps CR LF and zero bytes as given.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Splits at CR LF and drops the terminators: "a\r\nb\r\n" gives two lines. Text after the last
    // CR LF is not returned but fails the check below.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::size_t start = 0, at;
        while ((at = text.find("\r\n", start)) != std::string::npos) {
            out.push_back(text.substr(start, at - start));
            start = at + 2;
        }
        EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
        return out;
    }

    fs::path dir_;
};

TEST_F(PaletteFiles, EveryFormatRoundTrips) {
    // Colours and names run in parallel; an empty string stands for a colour without a name.
    const std::vector<long> colors = {0x000000, 0x0080FF, 0xFFFFFF, 0x123456, 0x0A141E};
    const std::vector<std::string> names = {"Black", "", "White", "x y", ""};
    for (long format : {ccColorPalette, ccJASC, ccHomesite}) {
        SCOPED_TRACE(format);
        const std::string file = Path("p" + std::to_string(format));
        SavePaletteFile(file, format, colors, names);
        std::vector<long> c;
        std::vector<std::string> n;
        const short count = LoadPaletteFile(file, c, n);
        if (format == ccJASC) {
            // JASC pads to 16 entries with black.
            ASSERT_EQ(count, 16);
            EXPECT_EQ(std::vector<long>(c.begin(), c.begin() + 5), colors);
            EXPECT_EQ(c[15], 0);
        } else {
            ASSERT_EQ(count, 5);
            EXPECT_EQ(c, colors);
        }
        // The name list may be longer than the colour list but not shorter, so a colour's index is
        // valid in both.
        ASSERT_GE(n.size(), c.size());
        if (format == ccColorPalette)
            EXPECT_EQ(n, names);
        else
            EXPECT_TRUE(n[0].empty()) << "text formats carry no names";
    }
}

TEST_F(PaletteFiles, BinaryLayoutOfThreeNamedColours) {
    const std::string file = Path("three.pal");
    SavePaletteFile(file, ccColorPalette, {0x0000FF, OleColor(0x8000000F), 0x00FF00}, {"a", "", "bc"});
    const std::string bytes = Read(file);
    // 8 header bytes, then for each colour 4 bytes of colour, 4 bytes of name length and the name:
    // 8 + 9 + 8 + 10 = 35. The second colour therefore starts at byte 17.
    ASSERT_EQ(bytes.size(), 35u);
    EXPECT_EQ(bytes.substr(0, 4), "AXCC");
    // Bytes 4 and 5 hold the count less one, low byte first: 2 for three colours.
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 1u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[7]), 1u);
    // The system colour is written exactly as held.
    EXPECT_EQ(bytes.substr(17, 4), std::string("\x0F\x00\x00\x80", 4));
    std::vector<long> c;
    std::vector<std::string> n;
    EXPECT_EQ(LoadPaletteFile(file, c, n), 3);
    EXPECT_EQ(n, (std::vector<std::string>{"a", "", "bc"}));
    EXPECT_EQ(c[1], OleColor(0x8000000F));
}

TEST_F(PaletteFiles, TextLayouts) {
    std::vector<long> sixteen(16, 0x0080FF), seventeen(17, 0x0080FF), fortyEight(48, 0x0080FF);
    auto jasc16 = Lines(PaletteFileBytes(ccJASC, sixteen, {}));
    // Three header lines and 16 colours.
    ASSERT_EQ(jasc16.size(), 19u);
    EXPECT_EQ(jasc16[0], "JASC-PAL");
    EXPECT_EQ(jasc16[1], "0100");
    EXPECT_EQ(jasc16[2], "16");
    // Text gives red, green, blue in decimal, so 0x0080FF is written as 255 128 0.
    EXPECT_EQ(jasc16[3], "255 128 0");
    auto jasc17 = Lines(PaletteFileBytes(ccJASC, seventeen, {}));
    ASSERT_EQ(jasc17.size(), 259u);
    EXPECT_EQ(jasc17[2], "256");
    EXPECT_EQ(jasc17[19], "255 128 0");
    for (std::size_t i = 20; i < 259; ++i)
        EXPECT_EQ(jasc17[i], "0 0 0");
    auto home = Lines(PaletteFileBytes(ccHomesite, fortyEight, {}));
    // This format is not padded: 3 header lines and 48 colours.
    ASSERT_EQ(home.size(), 51u);
    EXPECT_EQ(home[0], "Palette");
    EXPECT_EQ(home[1], "Version 3.0");
    EXPECT_EQ(home[2], "-----------");
    // A system colour goes to text as its current components.
    const long face = TranslateOleColor(kButtonFace);
    auto sys = Lines(PaletteFileBytes(ccHomesite, {kButtonFace}, {}));
    EXPECT_EQ(sys[3], std::to_string(face & 0xFF) + " " + std::to_string((face >> 8) & 0xFF) + " " +
                          std::to_string((face >> 16) & 0xFF));
}

TEST_F(PaletteFiles, UnknownFormatLeavesAnEmptyFileAndJascOverflowIsRefused) {
    const std::string file = Write("x.pal", "old content");
    SavePaletteFile(file, 7, {1, 2}, {"", ""});
    // An unknown format raises no error; the old content is gone and nothing takes its place.
    EXPECT_EQ(fs::file_size(file), 0u);
    // The save above emptied the file, so it needs content again to show that the next one leaves
    // it alone.
    Write("x.pal", "old content");
    // 257 colours are one more than the format's 256. The refusal comes before the file is opened
    // for writing, so the old bytes survive.
    EXPECT_EQ(ErrorNumber([&] { SavePaletteFile(file, ccJASC, std::vector<long>(257, 0), {}); }),
              kErrInvalidColorCount);
    EXPECT_EQ(Read(file), "old content");
}

TEST_F(PaletteFiles, TextReaderRules) {
    struct Case {
        const char* content;
        long error; // 0: reads
        short count;
        long firstColor;
    };
    // What the rows pin down: the first word is matched without regard to case, a count of 16.4
    // reads as 16, and a component of 300 is cut to 255, giving 0x0A14FF. 1.5 and 2.5 both round
    // to 2 and 254.6 to 255, giving 0xFF0202. A missing or negative component is an invalid call,
    // not a palette error.
    const Case cases[] = {
        {"jasc-pal\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n", 0, 2, 0x030201},
        {"JASC-PAL\r\n0100\r\n16.4\r\n" /* + 16 lines below */, 0, 16, 0},
        {"JASC-PAL\r\n0100\r\n0\r\n", kErrInvalidColorCount, 0, 0},
        {"JASC-PAL\r\n0100\r\n300\r\n", kErrInvalidColorCount, 0, 0},
        {"palette\r\nVersion 3.0\r\n---\r\n300 20 10\r\n1 1 1\r\n2 2 2\r\n3 3 3\r\n4 4 4\r\n", 0, 5,
         0x0A14FF},
        {"Paint\r\n", kErrInvalidPaletteFile, 0, 0},
        {"Palette\nVersion 3.0\n---\n7 8 9\n", 0, 1, 0x090807}, // bare line feeds
        {"Palette\r\nV\r\n-\r\n1 2\r\n", qel::vb::InvalidProcedureCall, 0, 0},
        {"Palette\r\nV\r\n-\r\n1 -2 3\r\n", qel::vb::InvalidProcedureCall, 0, 0},
        {"Palette\r\nV\r\n-\r\n1.5 2.5 254.6\r\n", 0, 1, 0xFF0202}, // halves to even
        {"", kErrInvalidPaletteFile, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        std::string content = c.content;
        // Only the row with the count 16.4 matches; it gets its 16 colour lines here to keep the
        // table short.
        if (content.find("16.4") != std::string::npos)
            for (int i = 0; i < 16; ++i)
                content += "0 0 0\r\n";
        // Recognisable old content: a successful read must replace it, a refused one must leave it
        // untouched.
        std::vector<long> colors = {42};
        std::vector<std::string> names = {"kept"};
        // Stays 0 when nothing is thrown, which is what the rows that read expect.
        long error = 0;
        short count = 0;
        try {
            count = ReadPaletteBytes(content, colors, names);
        } catch (const qel::Error& e) {
            error = e.Number();
        }
        EXPECT_EQ(error, c.error);
        if (c.error == 0) {
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(colors.size(), static_cast<std::size_t>(c.count));
            EXPECT_GE(names.size(), colors.size());
            EXPECT_EQ(colors[0], c.firstColor);
        } else {
            EXPECT_EQ(colors, std::vector<long>{42});
            EXPECT_EQ(names, std::vector<std::string>{"kept"});
        }
    }
}

TEST_F(PaletteFiles, RiffPaletteEntriesKeepTheirFlagsByte) {
    std::string riff = "RIFF";
    // The explicit lengths are needed because a plain literal would end at its first zero byte.
    riff += std::string("\x10\x00\x00\x00", 4) + "PAL data" + std::string("\x08\x00\x00\x00", 4);
    riff += std::string("\x00\x03\x02\x00", 4); // version 3, count 2
    riff += std::string("\x0A\x14\x1E\x01", 4) + std::string("\xFF\x00\x00\x00", 4);
    // 24 bytes come before the entries, with the count in bytes 22 and 23, followed by two entries
    // of 4 bytes.
    ASSERT_EQ(riff.size(), 32u);
    std::vector<long> c;
    std::vector<std::string> n;
    EXPECT_EQ(ReadPaletteBytes(riff, c, n), 2);
    // The bytes 0A 14 1E 01 are read low byte first, so the fourth, the flags, becomes the top
    // byte of the colour number.
    EXPECT_EQ(c[0], 0x011E140A);
    EXPECT_EQ(c[1], 0x0000FF);
    EXPECT_EQ(n.size(), 2u);
}

// Files that are cut short or announce more than they hold: each is refused
// with the reader's error and the lists stay as they were.
TEST_F(PaletteFiles, TruncatedAndLyingFilesAreRefusedAndChangeNothing) {
    // The sound file that the next variants damage one byte at a time. Bytes 4 and 5 hold the
    // count less one, and the first entry has its colour at 8 to 11 and its name length at 12 to
    // 15.
    const std::string good =
        PaletteFileBytes(ccColorPalette, {0x0000FF, 0x00FF00, 0xFF0000}, {"a", "", "bc"});
    std::string lyingCount = good;
    // 0x7F is 127, one less than the number of entries claimed.
    lyingCount[4] = 0x7F; // claims 128 entries
    std::string lyingName = good;
    lyingName[12] = 0x50; // first name 80 bytes long
    std::string hugeName = good;
    // Byte 15 is the top byte of the length, which turns into 0xFF000001: negative as a signed
    // number, over four thousand million as an unsigned one.
    hugeName[15] = static_cast<char>(0xFF); // a negative or enormous length
    // In this version a name ends with a zero byte instead of having a length in front. Byte 4
    // announces two entries; "ab" is ended properly, while "cd" runs into the end of the file.
    std::string oldVersion = "AXCC" + std::string("\x01\x00\x00\x01", 4) +
                             std::string("\x01\x02\x03\x00", 4) + "ab" + std::string(1, '\0') +
                             std::string("\x04\x05\x06\x00", 4) + "cd"; // no terminator
    // 4 + 18 bytes bring the count to byte 22. It claims 5 entries, but the 8 bytes after it hold
    // only two.
    std::string riffShort =
        "RIFF" + std::string(18, '\0') + std::string("\x05\x00", 2) + std::string(8, '\1');
    std::string riffZero = "RIFF" + std::string(18, '\0') + std::string("\x00\x00", 2) + std::string(8, '\1');
    // 0xFFFF is -1 when the count is read as a signed 16-bit number.
    std::string riffNegative =
        "RIFF" + std::string(18, '\0') + std::string("\xFF\xFF", 2) + std::string(8, '\1');
    struct Case {
        const char* what;
        std::string bytes;
        long error;
    };
    // A cut header, entry or name gives the invalid file error, an impossible or unmet count the
    // colour count error. In the row with FE FF the stored number is -2, so the count comes to -1.
    // A JASC file without its count line has a cut header; one with too few colour lines has an
    // unmet count.
    const Case cases[] = {
        {"binary header cut", good.substr(0, 6), kErrInvalidPaletteFile},
        {"binary entries cut", good.substr(0, good.size() - 1), kErrInvalidPaletteFile},
        {"binary count lies", lyingCount, kErrInvalidColorCount},
        {"binary name length lies", lyingName, kErrInvalidPaletteFile},
        {"binary name length huge", hugeName, kErrInvalidPaletteFile},
        {"binary count below one", "AXCC" + std::string("\xFE\xFF\x01\x01", 4), kErrInvalidColorCount},
        {"old version without terminator", oldVersion, kErrInvalidPaletteFile},
        {"riff header cut", "RIFF" + std::string(10, '\0'), kErrInvalidPaletteFile},
        {"riff count lies", riffShort, kErrInvalidColorCount},
        {"riff count zero", riffZero, kErrInvalidColorCount},
        {"riff count negative", riffNegative, kErrInvalidColorCount},
        {"jasc ends early", "JASC-PAL\r\n0100\r\n16\r\n1 2 3\r\n", kErrInvalidColorCount},
        {"jasc header cut", "JASC-PAL\r\n0100\r\n", kErrInvalidPaletteFile},
        {"homesite without colours", "Palette\r\nVersion 3.0\r\n-----------\r\n", kErrInvalidColorCount},
        {"homesite header cut", "Palette\r\n", kErrInvalidPaletteFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round writes the same name again, and opening it for writing drops the bytes of the
        // round before.
        const std::string file = Write("bad.pal", c.bytes);
        // Two entries in both lists, so that clearing, appending or partly filling them would
        // show.
        std::vector<long> colors = {1, 2};
        std::vector<std::string> names = {"one", "two"};
        EXPECT_EQ(ErrorNumber([&] { LoadPaletteFile(file, colors, names); }), c.error);
        EXPECT_EQ(colors, (std::vector<long>{1, 2}));
        EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
    }
}

TEST_F(PaletteFiles, FileSystemErrors) {
    std::vector<long> c;
    std::vector<std::string> n;
    // Reading a file that does not exist and writing into a directory that does not exist raise
    // different errors; saving does not create the directory.
    EXPECT_EQ(ErrorNumber([&] { LoadPaletteFile(Path("missing.pal"), c, n); }), qel::vb::FileNotFound);
    EXPECT_EQ(ErrorNumber([&] { SavePaletteFile(Path("no/such/dir/x.pal"), ccJASC, {1}, {""}); }),
              qel::vb::PathNotFound);
}

TEST_F(PaletteFiles, StoredSampleFilesRead) {
    // Files written once by the generator in tests/data, read as a user's files would be.
    std::vector<long> c;
    // Both lists are reused for the three loads, so every read has to replace what the one before
    // left; appended colours would shift the indexes checked below.
    std::vector<std::string> n;
    EXPECT_EQ(LoadPaletteFile(std::string(QEL_TEST_DATA_DIR) + "/sample_jasc.pal", c, n), 16);
    EXPECT_EQ(c[1], 0x0000FF);
    EXPECT_EQ(LoadPaletteFile(std::string(QEL_TEST_DATA_DIR) + "/sample_riff.pal", c, n), 4);
    EXPECT_EQ(c[3], 0x00FFFFFF);
    EXPECT_EQ(LoadPaletteFile(std::string(QEL_TEST_DATA_DIR) + "/sample_homesite.hpl", c, n), 3);
    EXPECT_EQ(c[2], 0xFF0000);
}

} // namespace
