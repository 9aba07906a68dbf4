// Picture files read for the image panel: whole pictures decode as the
// toolkit decodes them; damaged ones are refused with the decoder's words.
#include "PictureReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/imagtiff.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

// A picture with detail in every row, so that a lost part shows.
wxImage Pattern()
{
    // 240 by 160 pixels: red steps with x, green with y and blue with x times y, each taken modulo
    // 256 so that it fits a byte.
    wxImage picture(240, 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            picture.SetRGB(x, y, (x * 7) % 256, (y * 5) % 256, (x * y) % 256);
    return picture;
}

// The picture as a progressive JPEG, its scans one after another.
std::string ProgressiveJpeg(const wxImage& picture)
{
    // Compresses with libjpeg into memory: jpeg_mem_dest allocates and grows the buffer, and bytes
    // and size hold the finished stream only after jpeg_finish_compress.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // libjpeg's standard error manager ends the process on a fatal error, so this helper only
    // suits input it builds itself.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = JDIMENSION(picture.GetWidth());
    info.image_height = JDIMENSION(picture.GetHeight());
    // Three RGB components match wxImage's data, which packs three bytes per pixel with no padding
    // between rows.
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // This must come after jpeg_set_defaults, which resets the scan script. It splits the picture
    // into several scans, which gives case 5 a second scan marker to find.
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Each row starts at next_scanline times width times 3 bytes into the image data, computed
        // in size_t.
        JSAMPROW row = picture.GetData() + size_t(info.next_scanline) * picture.GetWidth() * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before the buffer from jpeg_mem_dest is released with free.
    std::string text(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return text;
}

// Holds the result of one ReadPicture call: ok and picture are its outputs, reason is the text it
// gives back, and logged collects every log entry made while it ran.
struct Read
{
    bool ok = false;
    wxImage picture;
    wxString reason;
    wxString logged; // what reached the log meanwhile
};

// Opens the file in binary mode and returns a default Read, with ok false, when it cannot. The
// recorder is created after fopen, so only messages made during ReadPicture are captured.
Read ReadFile(const wxString& path, wxBitmapType type)
{
    Read read;
    FILE* file = std::fopen(path.fn_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    if (!file)
        return read;
    ScopedLogRecorder log;
    read.ok = ReadPicture(file, type, read.picture, read.reason);
    for (const ScopedLogRecorder::Entry& entry : log.entries())
        read.logged += entry.text + "\n";
    return read;
}

} // namespace

// Each case saves the pattern with the toolkit, damages the file's bytes and writes them back.
// ReadPicture must then match the toolkit's own loader for readable files, or refuse the file with
// the expected words.
TEST(PictureReader, WholeAndDamagedPictures)
{
    // A handler is added only when none is registered for that type, so handlers added elsewhere
    // are not added twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF))
        wxImage::AddHandler(new wxTIFFHandler);
    TempDir dir;
    const wxImage pattern = Pattern();
    struct Case
    {
        const char* name;
        wxBitmapType type;
        const char* extension;
        // 0 whole, 1 cut at half its length, 2 a byte flipped at half, 3 JFIF
        // revision 2.01, 4 two stray bytes before the scan, 5 progressive with
        // two stray bytes before its second scan
        int damage;
        const char* reasonWords; // nullptr: the picture reads, and nothing is noticed
        bool reads;              // read whole, with what the decoder noticed
    } cases[] = {
        {"whole JPEG", wxBITMAP_TYPE_JPEG, "jpg", 0, nullptr, true},
        {"truncated JPEG", wxBITMAP_TYPE_JPEG, "jpg", 1,
         "Corrupt JPEG data: premature end of data segment", false},
        {"JPEG with a broken byte", wxBITMAP_TYPE_JPEG, "jpg", 2, "JPEG", false},
        {"JPEG of JFIF revision 2.01", wxBITMAP_TYPE_JPEG, "jpg", 3,
         "Warning: unknown JFIF revision number 2.01", true},
        {"JPEG with stray bytes before the scan", wxBITMAP_TYPE_JPEG, "jpg", 4,
         "Corrupt JPEG data: 2 extraneous bytes before marker 0xda", true},
        {"progressive JPEG with stray bytes between scans", wxBITMAP_TYPE_JPEG, "jpg", 5,
         "Corrupt JPEG data: 2 extraneous bytes before marker 0xda", true},
        {"whole PNG", wxBITMAP_TYPE_PNG, "png", 0, nullptr, true},
        {"truncated PNG", wxBITMAP_TYPE_PNG, "png", 1,
         "IDAT: CRC error\n\nThe PNG picture is damaged.", false},
        {"whole TIFF", wxBITMAP_TYPE_TIFF, "tif", 0, nullptr, true},
        {"truncated TIFF", wxBITMAP_TYPE_TIFF, "tif", 1, "TIFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.Path(wxString::Format("%s.%s", c.name, c.extension));
        ASSERT_TRUE(pattern.SaveFile(path, c.type));
        // Case 5 drops the saved bytes and writes the libjpeg progressive stream instead, under
        // the same path and type.
        std::string bytes = c.damage == 5 ? ProgressiveJpeg(pattern) : ReadFileBytes(path);
        if (c.damage == 1)
            bytes.resize(bytes.size() / 2);
        if (c.damage == 2)
            bytes[bytes.size() / 2] = char(~bytes[bytes.size() / 2]);
        if (c.damage == 3) {
            // This holds only when the JFIF segment's identifier sits at offset 6. Bytes 11 and 12
            // then hold the major and minor version, and writing 2 and 1 gives the revision the
            // decoder reports as 2.01.
            ASSERT_EQ(bytes.compare(6, 5, std::string("JFIF\0", 5)), 0);
            bytes[11] = 2; // the version after "JFIF"
            bytes[12] = 1;
        }
        if (c.damage == 4)
            bytes.insert(bytes.find("\xFF\xDA"), "\x12\x34");
        if (c.damage == 5) {
            // Starting the search two bytes past the first marker skips that marker and finds the
            // one opening the second scan.
            const size_t second = bytes.find("\xFF\xDA", bytes.find("\xFF\xDA") + 2);
            ASSERT_NE(second, std::string::npos);
            bytes.insert(second, "\x12\x34");
        }
        ASSERT_TRUE(WriteFileBytes(path, bytes));

        const Read read = ReadFile(path, c.type);
        // A readable file must succeed and carry either the expected words or an empty reason. It
        // must also log nothing and give the same size and pixels as wxImage::LoadFile.
        if (c.reads) {
            EXPECT_TRUE(read.ok) << read.reason;
            if (c.reasonWords)
                EXPECT_NE(read.reason.find(c.reasonWords), wxString::npos) << read.reason;
            else
                EXPECT_TRUE(read.reason.empty()) << read.reason;
            EXPECT_TRUE(read.logged.empty()) << read.logged;
            wxImage byToolkit;
            ASSERT_TRUE(byToolkit.LoadFile(path, c.type));
            ASSERT_TRUE(read.picture.IsOk());
            ASSERT_EQ(read.picture.GetSize(), byToolkit.GetSize());
            // Compares width times height times 3 bytes, which is the whole RGB data of the
            // picture.
            EXPECT_EQ(memcmp(read.picture.GetData(), byToolkit.GetData(),
                             size_t(byToolkit.GetWidth()) * byToolkit.GetHeight() * 3),
                      0)
                << "the same pixels as the toolkit's decoder";
            continue;
        }
        // For a refused file there is no picture, and the reason holds the expected words but no
        // out-of-memory wording. Nothing goes to the log, so the reason alone carries the
        // decoder's message.
        EXPECT_FALSE(read.ok) << read.reason;
        EXPECT_FALSE(read.picture.IsOk());
        EXPECT_NE(read.reason.find(c.reasonWords), wxString::npos) << read.reason;
        EXPECT_EQ(read.reason.find("not enough memory"), wxString::npos) << read.reason;
        EXPECT_TRUE(read.logged.empty()) << "all of it in the reason: " << read.logged;
    }
}
