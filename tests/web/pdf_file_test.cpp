// The PDF writer: where pictures go on the page, the objects and their
// cross-reference entries, colour spaces from the JPEG, numbers whatever
// the locale, and the document as qpdf and pdftoppm read it.
#include "web/pdf_file.h"

#include "support/german_locale.h"
#include "support/jpeg_bytes.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A `width` x `height` JPEG of `components` (1 grey, 3 colour, 4 CMYK).
te::blob make_jpeg(int width, int height, int components)
{
    // The helper returns a std::string, so the bytes are copied into a blob. The resize has to
    // come first, because std::copy writes through data() and does not grow its target.
    const std::string bytes = test_support::jpeg_bytes(width, height, components);
    te::blob out;
    out.resize(static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), out.data());
    return out;
}

// Runs the bytes through pdf_picture_of_jpeg, so tests get the picture as the code under test
// reads it. A failed read marks the test as failed and yields an empty picture, which avoids
// dereferencing an empty result.
te::pdf_file::picture page_of(int width, int height, int components = 3)
{
    auto picture = te::pdf_picture_of_jpeg(make_jpeg(width, height, components));
    EXPECT_TRUE(picture);
    return picture ? *picture : te::pdf_file::picture{};
}

// A picture that declares `width` x `height` (its bytes are a small JPEG).
te::pdf_file::picture declared(int width, int height)
{
    te::pdf_file::picture picture = page_of(8, 8);
    // Placement is worked out from these two fields, so a 4000 x 3000 page can be tested without
    // encoding that many pixels.
    picture.width = width;
    picture.height = height;
    return picture;
}

// Each search resumes one character after the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Every entry of the cross-reference table, checked against its object.
void expect_table_points_at_objects(const std::string& document, std::size_t objects)
{
    // Searching from the end passes over any equal bytes earlier in the document, for example
    // inside picture data. A failed ASSERT here leaves this helper but not the test that called
    // it.
    const auto table = document.rfind("xref\r\n0 ");
    ASSERT_NE(table, std::string::npos);
    // The marker "xref\r\n" is six bytes, so table + 6 is the start of the "0 <objects>" line, and
    // first is the byte after that line's end.
    const auto first = document.find("\r\n", table + 6) + 2;
    ASSERT_EQ(document.substr(table + 6, first - 2 - (table + 6)), "0 " + std::to_string(objects));
    ASSERT_EQ(document.substr(first, 20), "0000000000 65535 f\r\n");
    // Entry 0 is the head of the free list and has no object, so the loop starts at 1. Entries are
    // exactly 20 bytes (10 digits, a space, 5 digits, a space, a letter and CR LF), so entry n
    // starts at first + 20 * n.
    for (std::size_t n = 1; n < objects; ++n) {
        const std::string entry = document.substr(first + 20 * n, 20);
        ASSERT_EQ(entry.substr(10), " 00000 n\r\n") << n;
        const std::size_t at = std::stoul(entry.substr(0, 10));
        // The compared length is the digits of n plus the six characters of " 0 obj". For object
        // 12 that is eight bytes, "12 0 obj", at the offset the entry gives.
        EXPECT_EQ(document.compare(at, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
    }
    EXPECT_NE(document.find("startxref\r\n" + std::to_string(table) + "\r\n%%EOF\r\n"), std::string::npos);
}

}  // namespace

TEST(PdfFile, PicturesFitThePageLessTheMarginsCentred)
{
    struct placement_case {
        int width, height;
        const char* moved;
        const char* scaled;
    };
    // Margins of 36 points leave 540 x 720 of the 612 x 792 page. The wide picture scales by 540 /
    // 4000 = 0.135 to 540 x 405, and centring puts it at 36 + (720 - 405) / 2 = 193.50. The tall
    // one scales by 0.18 and fills the area, so it starts at 36.00 both ways.
    const placement_case cases[] = {
        {4000, 3000, "1 0 0 1 36.00 193.50 cm", "540.00 0 0 405.00 0 0 cm"},
        {3000, 4000, "1 0 0 1 36.00 36.00 cm", "540.00 0 0 720.00 0 0 cm"},
    };
    for (const placement_case& c : cases) {
        te::pdf_file pdf(612, 792);
        pdf.add_page(declared(c.width, c.height));
        const std::string document = pdf.document();
        EXPECT_NE(document.find(c.moved), std::string::npos) << c.width;
        EXPECT_NE(document.find(c.scaled), std::string::npos) << c.width;
        EXPECT_NE(document.find("/MediaBox[0 0 612.00 792.00]"), std::string::npos);
    }
}

TEST(PdfFile, EveryPageNamesItsPictureAfterThePageCount)
{
    te::pdf_file pdf(612, 792);
    pdf.add_page(page_of(40, 30));
    pdf.add_page(page_of(30, 40));
    const std::string document = pdf.document();
    // With two pages both pictures are called /I2, and only the object behind the name differs.
    // Pages take five objects each, so the pictures are objects 2 and 7 and the pages 3 and 8.
    EXPECT_EQ(count(document, "/I2 Do"), 2u);
    EXPECT_EQ(count(document, "/XObject<</I2 2 0 R>>"), 1u);
    EXPECT_EQ(count(document, "/XObject<</I2 7 0 R>>"), 1u);
    EXPECT_NE(document.find("/Kids [3 0 R 8 0 R] /Count 2"), std::string::npos);
}

TEST(PdfFile, CrossReferenceEntriesPointAtTheirObjectsForAnyPageCount)
{
    const te::pdf_file::picture picture = page_of(16, 12);
    // No pages is a valid document too. The expected table size includes the free entry 0: 3
    // entries for no pages, 8 for one and 1503 for 300.
    for (const int pages : {0, 1, 60, 300}) {
        SCOPED_TRACE(pages);
        te::pdf_file pdf(612, 792);
        for (int k = 0; k < pages; ++k)
            pdf.add_page(picture);
        const std::string document = pdf.document();
        // Calling rfind with position 0 can match just at the start, so this is a prefix check.
        EXPECT_EQ(document.rfind("%PDF-1.3\r\n%\xFFTessavorin\xFF\r\n", 0), 0u);
        expect_table_points_at_objects(document, 3 + 5 * static_cast<std::size_t>(pages));
        EXPECT_NE(document.find("/Count " + std::to_string(pages) + ">>"), std::string::npos);
    }
}

TEST(PdfFile, ColourSpaceFollowsTheJpegComponents)
{
    struct space_case {
        int components;
        const char* declared;
    };
    // Each text runs on to /Width, so the grey and RGB cases also show that no /Decode array
    // stands between.
    const space_case cases[] = {
        {1, "/ColorSpace/DeviceGray/Width"},
        {3, "/ColorSpace/DeviceRGB/Width"},
        {4, "/ColorSpace/DeviceCMYK/Decode[1 0 1 0 1 0 1 0]/Width"},  // libjpeg marks CMYK "Adobe": inverted
    };
    for (const space_case& c : cases) {
        te::pdf_file pdf(612, 792);
        pdf.add_page(page_of(20, 10, c.components));
        EXPECT_NE(pdf.document().find(c.declared), std::string::npos) << c.components;
    }
    EXPECT_FALSE(te::pdf_picture_of_jpeg(te::blob())) << "no JPEG, no page";
}

using PdfFileGerman = test_support::german_locale_test;

TEST_F(PdfFileGerman, NumbersKeepTheirDots)
{
    te::pdf_file pdf(612, 792);
    pdf.add_page(declared(4000, 3000));
    const std::string document = pdf.document();
    EXPECT_NE(document.find("1 0 0 1 36.00 193.50 cm"), std::string::npos);
    EXPECT_EQ(document.find("193,50"), std::string::npos);
}

TEST(PdfFile, SavingWritesTheDocumentPieceByPieceAndAFailedSaveKeepsTheOldFile)
{
    test_support::temp_folder folder;
    // Three pages of 300 KB pictures: the pieces written cross the writer's
    // chunks and each picture goes out on its own.
    te::pdf_file pdf(612, 792);
    for (int k = 0; k < 3; ++k) {
        te::pdf_file::picture picture = declared(400, 300);
        // The bytes stop being a JPEG here, so saving has to copy them untouched. The pattern
        // repeats every 256 bytes and is shifted by k, so swapped pictures would show in the
        // comparison.
        picture.jpeg.resize(300 * 1024);
        for (std::uint32_t i = 0; i < picture.jpeg.size(); ++i)
            picture.jpeg.data()[i] = static_cast<std::uint8_t>(i * 7 + k);
        pdf.add_page(std::move(picture));
    }
    const std::string path = folder / "Results.pdf";
    ASSERT_TRUE(pdf.save(path).ok());
    EXPECT_EQ(test_support::read_bytes(path), pdf.document());

    for (const auto& fault : test_support::write_fault_cases()) {
        SCOPED_TRACE(fault.name);
        // The budget of 512000 bytes is more than one picture of 307200 and less than two.
        test_support::expect_fault_leaves_folder(folder.path(), fault, /*budget=*/500 * 1024,
                                                 [&](platform::write_fs_i& fs) { return pdf.save(path, fs).ok(); });
    }
}

TEST(PdfFile, SavedDocumentsPassQpdfAndRenderEveryPage)
{
    if (test_support::run_program({"qpdf", "--version"}).status != 0 ||
        test_support::run_program({"pdftoppm", "-v"}).status != 0)
        GTEST_SKIP() << "qpdf or pdftoppm is not installed";
    test_support::temp_folder folder;
    for (const int pages : {0, 3, 60}) {
        SCOPED_TRACE(pages);
        te::pdf_file pdf(612, 792);
        // Grey, RGB and CMYK take turns by k % 3, so three pages are enough to cover every colour
        // space.
        for (int k = 0; k < pages; ++k)
            pdf.add_page(page_of(40 + k, 30, k % 3 == 0 ? 1 : k % 3 == 1 ? 3 : 4));
        const std::string path = folder / (std::to_string(pages) + ".pdf");
        ASSERT_TRUE(pdf.save(path).ok());
        const auto checked = test_support::run_program({"qpdf", "--check", path});
        EXPECT_EQ(checked.status, 0) << checked.text;
        EXPECT_EQ(checked.text.find("WARNING"), std::string::npos) << checked.text;
        // An empty document is checked for structure, but it has no page to render.
        if (pages == 0)
            continue;
        // At 4 dots per inch a 612 x 792 point page is 34 x 44 pixels, which keeps 60 pages quick.
        // The output must be empty as well as the status zero, so a complaint that still ends in
        // success fails the test.
        const auto rendered = test_support::run_program({"pdftoppm", "-r", "4", "-png", path, folder / "page"});
        EXPECT_EQ(rendered.status, 0) << rendered.text;
        EXPECT_EQ(rendered.text, "");
    }
}
